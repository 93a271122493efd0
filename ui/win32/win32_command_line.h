// How the Windows host reads the command line that Windows starts a screen saver with, before the
// program sees it. Pure string work (no windows.h), so that it is built and tested on Linux too.
#pragma once

#include <string>
#include <string_view>

namespace ui::win32 {

struct SaverCommand {
  // False: end at once without showing anything (the preview in the Screen Saver settings, which
  // this saver does not draw).
  bool run = true;
  // What the program gets as its command line when it runs.
  std::string program_command_line;
};

// Windows starts a saver with "/s" (run), "/c:NNNN" (configure, NNNN the settings window's handle)
// or "/p NNNN" (draw a preview into window NNNN). "/c" followed by ":" and a number becomes "/c";
// "/p" followed by blanks and a number ends at once. Letter case does not matter and blanks around
// the whole line are ignored for the match. Every other command line goes to the program as it is.
SaverCommand MapSaverCommandLine(std::string_view args);

// The arguments of a whole Windows command line (GetCommandLine's, UTF-8): the line without the
// program's own name, which may be quoted, and without the blanks after it.
std::string_view ArgumentsOf(std::string_view command_line);

}  // namespace ui::win32
