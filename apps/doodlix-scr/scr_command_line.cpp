// How DOODLIX.SCR reads the command line Windows starts a screen saver with; see scr_command_line.h.
#include "apps/doodlix-scr/scr_command_line.h"

#include <limits>

namespace doodlix::scr {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A decimal window handle: digits only, non-zero, within 64 bits. 0 for anything else.
std::uint64_t HandleOf(std::string_view s) {
  if (s.empty()) return 0;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kMax - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// The handle after a switch letter: ":N" or blanks and N, and nothing after it.
std::uint64_t HandleAfterSwitch(std::string_view rest) {
  if (rest.empty()) return 0;
  if (rest.front() == ':') return HandleOf(Trim(rest.substr(1)));
  if (Blank(rest.front())) return HandleOf(Trim(rest));
  return 0;
}

}  // namespace

SaverCommand ParseSaverCommandLine(std::string_view args) {
  // Explorer and Settings quote the switch at times ("/c:123"); a handle never has quotes in it.
  std::string unquoted;
  for (char c : args) {
    if (c != '"') unquoted.push_back(c);
  }
  const std::string_view line = Trim(unquoted);
  if (line.empty()) return {SaverMode::kConfigure, 0};
  if (line.size() < 2 || (line[0] != '/' && line[0] != '-')) return {SaverMode::kSaver, 0};
  const std::string_view rest = line.substr(2);
  switch (Lower(line[1])) {
    case 'c':
      return {SaverMode::kConfigure, HandleAfterSwitch(rest)};
    case 'p': {
      const std::uint64_t window = HandleAfterSwitch(rest);
      return {window != 0 ? SaverMode::kPreview : SaverMode::kEndAtOnce, window};
    }
    case 'a':
      return {SaverMode::kEndAtOnce, 0};
    default:
      return {SaverMode::kSaver, 0};
  }
}

std::string ProgramCommandLine(SaverMode mode) { return mode == SaverMode::kConfigure ? "/c" : "/s"; }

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

}  // namespace doodlix::scr
