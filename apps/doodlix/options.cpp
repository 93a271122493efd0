// Reading the command line: options first, then the program's words.
#include "apps/doodlix/options.h"

#include <cerrno>
#include <cstdlib>

namespace doodlix::desktop {
namespace {

// A window id as XScreenSaver writes it (0x-prefixed hex) or in decimal; 0 is no window.
std::optional<std::uint32_t> ParseWindowId(const std::string& text) {
  // strtoull takes a sign and negates in unsigned arithmetic, so "-18446744073709551615" would
  // come out as window 1 if a leading sign were let through.
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  // strtoull sets errno on overflow but never clears it, so a value left by an earlier call would
  // look like a failure here.
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix decide: "0x1A" and "26" both give 26, while a leading 0 alone means
  // octal, so "010" gives 8.
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  // An end pointer still at the start means no digits were found, and one short of the terminator
  // means trailing text, as in "12ab". The upper bound keeps the cast below from dropping bits.
  if (errno != 0 || end == text.c_str() || *end != 0 || v == 0 || v > 0xFFFFFFFFull) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace

// Sorts the arguments in one pass, then joins the words, then settles hack mode, which needs all
// the options and the variable together. Nothing is printed or thrown for bad input: the first
// error found comes back as the action and its text.
Options ParseOptions(const std::vector<std::string>& args, const char* xscreensaver_window) {
  Options o;
  bool root = false;
  std::optional<std::uint32_t> window_id;
  std::vector<std::string> words;
  // Marks the shared result and returns a copy of it; the caller has to return that copy at once,
  // or parsing would go on.
  auto usage_error = [&o](std::string line) {
    o.action = Action::kUsageError;
    o.error = std::move(line);
    return o;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The program's own words ("/c", "/s", anything) never start with "--".
    if (a.rfind("--", 0) != 0) {
      words.push_back(a);
      continue;
    }
    // Help and version end the parsing here, so arguments after them go unchecked, but an error
    // before them still wins.
    if (a == "--help") {
      o.action = Action::kHelp;
      return o;
    }
    if (a == "--version") {
      o.action = Action::kVersion;
      return o;
    }
    if (a == "--root") {
      root = true;
      continue;
    }
    if (a == "--x11" || a == "--wayland") {
      // Dropping the two dashes leaves "x11" or "wayland", the spelling compared further down.
      // When both are given, the last one counts.
      o.host = a.substr(2);
      continue;
    }
    std::string value;
    if (a == "--window-id") {
      if (i + 1 >= args.size()) return usage_error("option --window-id needs a window id");
      // The next argument is taken as the value whatever it looks like: "--window-id --root"
      // reports '--root' as a bad id and does not turn on root.
      value = args[++i];
    } else if (a.rfind("--window-id=", 0) == 0) {
      // 12 is the length of "--window-id=". Nothing after the equals sign leaves an empty value,
      // which ParseWindowId refuses.
      value = a.substr(12);
    } else {
      // An unknown option is named without its value; one of ours that takes none is shown as
      // typed, since its name alone would not say what was wrong.
      const std::string name = a.substr(0, a.find('='));
      if (name == "--help" || name == "--version" || name == "--root" || name == "--x11" || name == "--wayland") {
        return usage_error("option " + name + " takes no value: '" + a + "'");
      }
      return usage_error("unknown option " + name + " (doodlix --help lists the options)");
    }
    // A repeated option replaces the earlier id, but a malformed one ends the parsing even if a
    // good one would follow.
    window_id = ParseWindowId(value);
    if (!window_id) return usage_error("option --window-id: '" + value + "' is not a window id");
  }
  // Words keep their order even with options between them: "/c --x11 now" gives "/c now". With no
  // words the command line stays empty.
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) o.command_line += ' ';
    o.command_line += words[i];
  }
  // The daemon's window wins over --root, which means "the window you are given, else the
  // root window"; an explicit --window-id wins over both.
  std::optional<std::uint32_t> from_env;
  // A variable that is set but empty counts as unset. A malformed one is an error even when
  // --window-id would have overridden it.
  if (xscreensaver_window != nullptr && xscreensaver_window[0] != 0) {
    from_env = ParseWindowId(xscreensaver_window);
    if (!from_env) {
      return usage_error(std::string("XSCREENSAVER_WINDOW='") + xscreensaver_window + "' is not a window id");
    }
  }
  // Only an explicit --wayland clashes with hack mode. With no host named, hack goes on to
  // PickHost through RequestOf.
  if (o.host == "wayland" && (window_id || root || from_env)) {
    return usage_error("hack mode (--root, --window-id, XSCREENSAVER_WINDOW) is X11's; it cannot run with --wayland");
  }
  if (window_id) {
    o.hack = true;
    o.window = window_id;
  } else if (from_env) {
    o.hack = true;
    o.window = from_env;
  } else if (root) {
    o.hack = true;
  }
  return o;
}

// The raw string is the output as it stands, line breaks and columns included. Nothing ties it to
// ParseOptions, so an option added there has to be described here by hand.
std::string UsageText() {
  return R"(Usage: doodlix [--wayland | --x11] [/c]
       doodlix --root | --window-id ID
       doodlix --help | --version

Doodlix'N Tavs!, a screen saver: stamps of small drawings across a black screen.

Modes:
  doodlix             the saver, over every monitor; a typed character or a burst of mouse
                      movement (a nudge alone does not) ends it and opens the about window,
                      which counts down and ends
  doodlix /c          the about window alone (configure mode), with its sound
  A second copy on the same display ends at once.
  On X11 the saver keeps keys and clicks from the programs of an ordinary desktop, and
  does nothing on those another program sends it; a program written to get at the
  keyboard can still take or read it (X11 lets any client grab it or watch it through
  XInput2): where that matters, use Wayland and a screen locker.

Display server (with WAYLAND_DISPLAY set the program speaks Wayland, else X11):
  --wayland           speak Wayland to the compositor WAYLAND_DISPLAY names
  --x11               speak X11 to the server DISPLAY names (under XWayland the saver
                      cannot keep the keyboard from the compositor's own windows)

Keys and clicks in the about window:
  Enter, Space, Alt+O OK (it has the focus): end the program; so does a click on
                      the OK button
  Ctrl+Shift+R        back to the saver (not in the /c window)
  Ctrl+Shift+S        stop or start the emblem's animation; so does a double click
                      on the emblem
  Ctrl+Shift+Q        end the program
  Ctrl+Shift+W        end the desktop session, after asking "Exit Windows?"
                      (answered with Y, N, Enter, Esc, Tab or a click)

Hack options (X11 only, for XScreenSaver and desktops built like it; the saver only draws
there: no grabs, no cursor changes, no input, no about window; SIGTERM ends it):
  --root              draw in the window XSCREENSAVER_WINDOW names, else the root window
  --window-id ID      draw in the window ID (decimal or 0x hex)

Other options:
  --help              this text
  --version           the version

Environment:
  DISPLAY             the X display and screen (:0, :0.1)
  WAYLAND_DISPLAY     the Wayland compositor's socket (wayland-0); set, it is used
  XDG_RUNTIME_DIR     where the Wayland single-copy lock is kept
  XSCREENSAVER_WINDOW the window to draw in, as with --window-id
  DOODLIX_TRACE       FILE: write the program's trace there (JSON Lines)
  DOODLIX_RECORD      FILE: record the run there, for doodlix-sim --replay
                      (%p in either FILE is the process id)
  SDL_AUDIODRIVER     the sound output, as SDL reads it (disk, pulseaudio, alsa, ...)
)";
}

}  // namespace doodlix::desktop
