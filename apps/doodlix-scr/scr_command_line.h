// How the Windows host reads the command line that Windows starts a screen saver with, before the
// program sees it. Pure string work (no windows.h), so that it is built and tested on Linux too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace doodlix::scr {

enum class SaverMode {
  kSaver,      // the full-screen saver
  kConfigure,  // the about window without its countdown, owned by `window` when it names one
  kPreview,    // the saver's animation inside a child of `window`
  kEndAtOnce,  // nothing to do, nothing shown: a preview request without a usable window, or the
               // password-change request of older Windows (a saver with no password has none)
};

struct SaverCommand {
  SaverMode mode = SaverMode::kSaver;
  // The window that Windows named (the Settings dialog, or its preview picture); 0 for none.
  // Whether it still exists is the host's question, not the command line's.
  std::uint64_t window = 0;
};

// The screen-saver conventions of Windows, switch letters in either case, with "/" or "-", quotes
// ignored:
//   "s" ...                              the saver
//   "c", "c:N", "c N", "c" + anything    configure, owned by window N when it is a well-formed
//                                        non-zero number
//   no argument (or only blanks)         configure: what Explorer's "Configure" sends
//   "p N", "p:N"                         the preview in window N; without a well-formed non-zero N
//                                        it ends at once
//   "a" + anything                       ends at once ("a HWND": change the password)
//   anything else                        the saver
SaverCommand ParseSaverCommandLine(std::string_view args);

// What the program gets as its own command line for a mode: "/c" for configure, "/s" otherwise.
// The program knows only those two.
std::string ProgramCommandLine(SaverMode mode);

// The arguments of a whole Windows command line (GetCommandLine's, UTF-8): the line without the
// program's own name, which may be quoted, and without the blanks after it.
std::string_view ArgumentsOf(std::string_view command_line);

}  // namespace doodlix::scr
