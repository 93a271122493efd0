// The screen saver's command-line mapping of the Windows host; see win32_command_line.h.
#include "ui/win32/win32_command_line.h"

namespace ui::win32 {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "/x" at the start of s, in either letter case.
bool StartsWithSwitch(std::string_view s, char letter) {
  return s.size() >= 2 && s[0] == '/' && (s[1] == letter || s[1] == letter - 'a' + 'A');
}

}  // namespace

SaverCommand MapSaverCommandLine(std::string_view args) {
  const std::string_view line = Trim(args);
  if (StartsWithSwitch(line, 'c') && line.size() > 2 && line[2] == ':' &&
      AllDigits(line.substr(3))) {
    return {true, "/c"};
  }
  if (StartsWithSwitch(line, 'p') && line.size() > 2 && Blank(line[2]) &&
      AllDigits(Trim(line.substr(2)))) {
    return {false, ""};
  }
  return {true, std::string(args)};
}

std::string_view ArgumentsOf(std::string_view command_line) {
  // The rule of the C runtime's start-up code: a quoted name ends at the next quote (the
  // arguments may follow it directly), an unquoted one at the first blank.
  std::size_t i = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    const std::size_t close = command_line.find('"', 1);
    i = close == std::string_view::npos ? command_line.size() : close + 1;
  } else {
    while (i < command_line.size() && !Blank(command_line[i])) ++i;
  }
  while (i < command_line.size() && Blank(command_line[i])) ++i;
  return command_line.substr(i);
}

}  // namespace ui::win32
