# shellcheck shell=bash
# Debian package check and install shared by tools/run and tools/test (sourced, not run).
# As root the missing packages are installed; as anyone else the install line is printed.

# The lists are used by the scripts that source this file.
# shellcheck disable=SC2034

# What building and running the program needs (tools/run builds before it runs, so it needs these
# too, and no more). The desktop program speaks X through XCB (with RandR, Xinerama and XKB) and
# xkbcommon-x11, and plays sound through SDL2's audio alone; FreeType and the font are for the
# glyphs baked into it at build time (and doodlix-sim's text). The benchmarks' Xlib probes are
# built only where libx11-dev is there (the desktop tests' list has it).
DOODLIX_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libxcb1-dev libxcb-randr0-dev libxcb-xinerama0-dev libxcb-xkb-dev libxkbcommon-x11-dev
  libsdl2-dev libfreetype-dev libpng-dev libdbus-1-dev
  fonts-liberation
)
# What the unit and simulation tests need on top (the build leaves them out without it), and git,
# whose last commit dates the package's files.
DOODLIX_UNIT_TEST_PACKAGES=(libgtest-dev git)
# What the desktop tests need on top: a real X server, a window manager and X tools, and the X
# headers their small probe (tests/desktop/x_probe.c) is built against; xset for the X server's
# screen saver, and Xorg with its dummy driver for a desktop of two monitors (run_fault_tests.sh).
DOODLIX_DESKTOP_TEST_PACKAGES=(xvfb openbox xdotool wmctrl x11-utils imagemagick libx11-dev libxfixes-dev
  libxss-dev x11-xserver-utils xserver-xorg-core xserver-xorg-video-dummy)
# And for the neighbour and xscreensaver tests: Debian's i3lock beside the saver, the XScreenSaver
# daemon with its settings dialog, and util-linux's setpriv and unshare to run them unprivileged
# and with test files of their own.
DOODLIX_DESKTOP_TEST_PACKAGES+=(i3lock xscreensaver util-linux)
# And for the citizen tests (run_citizen_tests.sh): idle start through xss-lock with a private
# bus, the manual pages (man-db, and mandoc's checks), the menu entry, dpkg-shlibdeps for the
# package's dependencies and dpkg-buildflags for the Debian-flags build, clang for the clang
# build, lintian for the package.
DOODLIX_DESKTOP_TEST_PACKAGES+=(xss-lock dbus-daemon man-db mandoc desktop-file-utils dpkg-dev clang lintian)

# The Windows build (tools/build-windows): the cross compiler and its binutils (windres, objdump);
# the build machine's own compiler, FreeType and the fonts for the tools that bake the glyphs, and libpng
# for the one that makes the icons (its 256 px image is a PNG).
DOODLIX_WINDOWS_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config libfreetype-dev libpng-dev fonts-liberation
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 zip
)
# What the Wine tests need on top: Wine, an X server with a window manager and X tools, image
# comparison, resource reading, and ALSA (Wine's sound goes to a file through it).
DOODLIX_WINE_TEST_PACKAGES=(
  wine64 xvfb openbox xdotool wmctrl x11-utils imagemagick icoutils libasound2 file
)

# The web page (tools/build-web): Debian's emscripten and the node it runs on, and the build
# tools' own needs (the machine's compiler, FreeType and the fonts for the glyph baker, libpng for
# the icon maker).
DOODLIX_WEB_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config libfreetype-dev libpng-dev fonts-liberation emscripten nodejs
)
# What the web tests need on top: Debian's chromium, driven headless by puppeteer-core from npm
# (npm itself: deps_ensure_npm).
DOODLIX_WEB_TEST_PACKAGES=(chromium nodejs)

# Makes sure npm is there: some node packages bring their own, Debian's comes as a package of its own.
deps_ensure_npm() {
  command -v npm >/dev/null 2>&1 || deps_ensure npm
}

# Prints, one a line, those of the given packages that are not installed.
deps_missing() {
  local pkg status
  for pkg in "$@"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null) || status=
    [[ $status == installed ]] || printf '%s\n' "$pkg"
  done
}

# Makes sure the given packages are installed. Returns 1 if they are not and cannot be installed here.
deps_ensure() {
  local -a missing
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "dpkg-query not found: these tools set up a Debian 12 system." >&2
    echo "Install the equivalents of: $*" >&2
    return 1
  fi
  mapfile -t missing < <(deps_missing "$@")
  if ((${#missing[@]} == 0)); then
    echo "Debian packages: all $# needed are installed."
    return 0
  fi
  echo "Debian packages missing: ${missing[*]}"
  if ((EUID != 0)); then
    echo "Install them (as root), then run this again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  # The package lists are refreshed once per run; a fresh machine may have none.
  if [[ -z ${DOODLIX_APT_UPDATED:-} ]]; then
    apt-get -o DPkg::Lock::Timeout=300 update || { echo "apt-get update failed" >&2; return 1; }
    DOODLIX_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y "${missing[@]}" </dev/null ||
    { echo "apt-get install failed for: ${missing[*]}" >&2; return 1; }
  mapfile -t missing < <(deps_missing "$@")
  if ((${#missing[@]} != 0)); then
    echo "Still not installed after apt-get: ${missing[*]}" >&2
    return 1
  fi
  echo "Debian packages: installed what was missing."
}
