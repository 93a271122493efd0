// The configure-switch test, kept apart so that its table of cases can be tested alone.
#include "startup/command_line.h"

namespace doodlix {

bool IsConfigureSwitch(std::string_view command_line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!command_line.empty() && blank(command_line.front())) command_line.remove_prefix(1);
  while (!command_line.empty() && blank(command_line.back())) command_line.remove_suffix(1);
  return command_line.size() == 2 && command_line[0] == '/' &&
         (command_line[1] == 'c' || command_line[1] == 'C');
}

}  // namespace doodlix
