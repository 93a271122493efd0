#!/usr/bin/env bash
# Tests of doodlix as a Linux desktop citizen. First the builds a packager or another compiler
# makes, each with its unit tests: the plain Release build, Debian's own flags (dpkg-buildflags,
# build type None) and clang; the plain build's whole ctest as a packager runs it (no X server,
# Wine, compositor, browser, Windows build or web page: every test passes or is skipped with its
# reason); the README's doodlix-sim example as written; tools/test as another user. On a private Xvfb with openbox (or none, DOODLIX_TEST_WM=none as in
# lib.sh): idle start through
# the X server's own screen-saver timer (tools/doodlix-idle running xss-lock, with a stand-in
# systemd-logind on a private bus), the saver seen in a screenshot, a key ending it as usual, the
# next idle period starting it again and --stop putting the old X settings back; the desktop's own
# timer still running out while the saver is up (the program never suspends the screen saver);
# and doodlix-idle refusing to start where xss-lock has no logind. Then `cmake --install` into a
# staging folder (the user's files, and the developer tools' component apart), the manual pages
# under mandoc -Tlint (and every variable the page names read by the program, every page of ours
# they point to shipped), the AppStream metainfo under appstreamcli validate, uninstall.cmake, the
# package's Depends without dpkg-shlibdeps and its Installed-Size, two package builds of one
# commit (Ninja under umask 022, Make under 077) compared byte for byte, and the Debian
# package: checked by lintian and for hardening, installed with apt-get, its programs, hack link,
# settings file, icons, TADA.WAV (played by doodlix /c through SDL's disk audio driver), manual
# pages and menu entry checked, removed with nothing left behind. The package part needs root and
# is skipped otherwise.
#
# Usage: tests/desktop/run_citizen_tests.sh [BUILD_DIR]   (default: build/release)
# Needs the Debian packages xvfb openbox xdotool wmctrl imagemagick x11-xserver-utils xss-lock
# dbus-daemon man-db mandoc desktop-file-utils dpkg-dev clang lintian appstream jq git, a C
# compiler with libdbus-1-dev, and cmake; without them it is skipped (tests/harness/common.sh). DOODLIX_JOBS sets the builds' parallel jobs (default: every core).
# Prints one line per check, then "N passed, N failed"; exits non-zero on any failure.
# DOODLIX_CITIZEN_KEEP=1 keeps the screenshots and logs; DOODLIX_CITIZEN_CASES="case_a case_b"
# runs only the cases named.
#
# Every wait is for an event, with a deadline, and everything started is killed at the end. The
# checks, waits and desktop pieces are lib.sh's; this script makes its own desktop from them, or
# takes the X server and window manager of a CTest fixture (DOODLIX_TEST_X, as in lib.sh).

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck source=tools/lib/ctest_skips.sh
source "$ROOT/tools/lib/ctest_skips.sh"
BUILD=${1:-$ROOT/build/release}
BUILD=$(cd "$BUILD" 2>/dev/null && pwd) || { echo "no build folder ${1:-$ROOT/build/release}" >&2; exit 2; }
DOODLIX=$BUILD/doodlix
IDLE=$ROOT/tools/doodlix-idle

DEB_INSTALLED=0   # set while the package this script installed is on the system

missing=()
for tool in Xvfb openbox xdotool wmctrl xset xsetroot xss-lock import convert dbus-daemon cc \
  pkg-config timeout cmake man desktop-file-validate jq; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]} > 0)); then
  echo "install: apt-get install -y xvfb openbox xdotool wmctrl imagemagick x11-xserver-utils" \
    "xss-lock dbus-daemon man-db desktop-file-utils dpkg-dev gcc pkg-config libdbus-1-dev cmake jq" >&2
  skip_test "missing tools: ${missing[*]}"
fi
if [[ ! -x $DOODLIX ]]; then
  echo "no doodlix program at $DOODLIX (build it, or pass the build folder)" >&2
  exit 2
fi

WORK=$(mktemp -d /tmp/doodlix-citizen.XXXXXX)
DOODLIX_DESKTOP_KEEP=${DOODLIX_CITIZEN_KEEP:-0}
cleanup() {
  stop_all
  if [[ -n ${IDLE_ENV_SET:-} ]]; then "$IDLE" --stop >/dev/null 2>&1; fi
  if ((DEB_INSTALLED)); then
    echo "removing the doodlix package this run installed"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove -y doodlix \
      >>"$WORK/apt.log" 2>&1 </dev/null
  fi
  desktop_teardown
}
trap cleanup EXIT

# ---- Checks and helpers (beyond lib.sh's)

skip() { echo "skip $1"; }

stop_all() {
  local pid
  stop_pids
  # Copies of the program this run started elsewhere (children of xss-lock) go too.
  for pid in $(our_doodlix); do kill_run KILL "$pid"; done
  none_left() { [[ -z $(our_doodlix) ]]; }
  wait_for 3 none_left
}

# The doodlix processes of this run: this build's program, or the installed one, on this display.
our_doodlix() {
  [[ -n ${DISPLAY:-} ]] || return 0
  local pid
  for pid in $(pgrep -x doodlix); do
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$DOODLIX" || $(readlink "/proc/$pid/exe" 2>/dev/null) == /usr/games/doodlix ]] || continue
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$pid"
  done
}

# The children of a process, one pid a line.
children_of() { ps -o pid= --ppid "$1" 2>/dev/null | tr -d ' '; }

# wait_saver XSS_PID SECONDS: prints the pid of the doodlix that xss-lock started once it has a
# window on the screen; status 1 if none comes in time.
shown_child() {
  local child
  for child in $(children_of "$1"); do
    if [[ -n $(windows_of "$child") ]]; then echo "$child"; return 0; fi
  done
  return 1
}
wait_saver() { wait_for "$2" shown_child "$1"; }

# The X server's own clock of idleness (MIT-SCREEN-SAVER), in ms, and a wait for it to reach MS:
# the timer the idle start is about.
idle_ms() { "$WORK/x_probe" saver | sed -n 's/.* idle=\([0-9]*\).*/\1/p'; }
idle_reached() { local ms; ms=$(idle_ms); ((${ms:-0} >= $1)); }
wait_idle() { wait_for "$2" idle_reached "$1"; }

# The X server's screen-saver settings, as xset shows them: "TIMEOUT CYCLE BLANKING EXPOSURES".
x_saver() {
  xset q | awk '/prefer blanking:/ { b = $3; e = $6 } /timeout:/ && /cycle:/ { t = $2; c = $4 }
                END { print t, c, b, e }'
}

# The xss-lock that doodlix-idle says it runs.
idle_pid() { "$IDLE" --status 2>/dev/null | sed -n 's/.*xss-lock pid \([0-9]*\).*/\1/p'; }

# Colour counts of a screenshot, "COUNT RRGGBB" a line.
colours() {
  convert "$1" -format %c histogram:info:- 2>/dev/null |
    sed -n 's/^ *\([0-9]*\):.*#\([0-9A-Fa-f]\{6\}\).*/\1 \2/p'
}

# The 16 colours the saver's drawings are made of (core/resources/saver_frame*.xpm).
PALETTE="000000 800000 008000 808000 000080 800080 008080 C0C0C0 808080 FF0000 00FF00 FFFF00 0000FF FF00FF 00FFFF FFFFFF"
DESKTOP_COLOUR=336699   # the root window's colour here; in no drawing

# ---- The desktop: buses, X server, window manager

# The stand-in systemd-logind for xss-lock is fake_session as login1 (Debian 12's xss-lock aborts
# once it has started its locker when there is no logind), alone on a private system bus.
# shellcheck disable=SC2046  # pkg-config's flags are words
{ cc -std=c11 -O1 -o "$WORK/fake_session" "$HERE/fake_session.c" $(pkg-config --cflags --libs dbus-1) &&
  cc -std=c11 -O1 -o "$WORK/x_probe" "$HERE/x_probe.c" -lXss -lXfixes -lX11; } \
  2>"$WORK/cc.err" || { echo "cannot build the probes:" >&2; cat "$WORK/cc.err" >&2; exit 2; }

start_bus system-bus
SYSTEM_BUS="unix:path=$WORK/system-bus.socket"
NO_BUS="unix:path=$WORK/no-bus"

DBUS_SYSTEM_BUS_ADDRESS=$SYSTEM_BUS "$WORK/fake_session" login1 accept >"$WORK/logind.out" 2>&1 &
DESKTOP_PIDS+=("$!")
wait_line "$WORK/logind.out" '^ready' 10 ||
  { echo "the stand-in logind did not start:" >&2; cat "$WORK/logind.out" >&2; exit 2; }

if ! use_fixture_desktop; then
  start_xvfb xvfb -screen 0 640x480x24 "${XVFB_KEEP[@]}" || exit 2
  export DISPLAY=":$XVFB_NUMBER"
  if have_wm; then
    start_wm openbox || { echo "openbox did not start" >&2; exit 2; }
  fi
fi

# lib.sh's environment, with the private system bus and no sound.
desktop_env
export DBUS_SYSTEM_BUS_ADDRESS=$SYSTEM_BUS
export SDL_AUDIODRIVER=dummy
IDLE_ENV_SET=1

xsetroot -solid "#$DESKTOP_COLOUR"

echo "citizen tests on display $DISPLAY with $BUILD, window manager: $TEST_WM"

# ---- Cases

# The X settings every case starts from, unusual enough that restoring them is seen.
BASELINE="1234 567 no yes"
set_baseline() { xset s 1234 567; xset s noblank; xset s expose; }

# doodlix-idle 2: no input for the timeout starts the saver (and not before), which covers the
# desktop with the drawings' colours; a key ends it into the about window; after the program has
# ended the next idle period starts it again; --stop ends xss-lock and the saver and puts the X
# settings back, after which idleness starts nothing.
case_idle_start() {
  set_baseline
  local out status xss saver
  out=$("$IDLE" --program "$DOODLIX" 2 2>&1)
  status=$?
  check "doodlix-idle 2: exit status" 0 "$status"
  xdotool mousemove 320 240   # the last input: the timer runs from here
  check "doodlix-idle 2: X screen-saver timeout set" "2 567 no yes" "$(x_saver)"
  xss=$(idle_pid)
  check "doodlix-idle --status names a running xss-lock" xss-lock "$(cat "/proc/${xss:-0}/comm" 2>/dev/null)"
  if [[ -z $xss ]]; then
    fail "idle start" "doodlix-idle did not start xss-lock: $out"
    return
  fi

  # Half a second of idleness by the X server's own clock, still short of its 2 s timeout.
  wait_idle 500 5
  local idle
  idle=$(idle_ms)
  if ((idle < 2000)); then
    check "no saver before the timeout ($idle ms idle)" "" "$(children_of "$xss")"
  else
    skip "no saver before the timeout (the machine was too slow to tell: $idle ms idle)"
  fi
  if ! saver=$(wait_saver "$xss" 6); then
    fail "saver started by the idle timer" "no doodlix window within 6 s; xss-lock said: $(cat "$XDG_RUNTIME_DIR"/doodlix-idle-*.log)"
    return
  fi
  pass "saver started by the idle timer"
  # A dozen stamps traced: the first ten are on the screen.
  wait_trace -n 12 "$(trace_of "$saver")" 10 blit dst=frmDoodlix >/dev/null
  import -window root "$WORK/idle-saver.png"
  local count hex nonblack=0 foreign=0 desktop=0 kinds=0
  while read -r count hex; do
    hex=${hex^^}
    [[ $hex == 000000 ]] && continue
    [[ $hex == "$DESKTOP_COLOUR" ]] && desktop=$count
    if [[ " $PALETTE " == *" $hex "* ]]; then
      nonblack=$((nonblack + count))
      kinds=$((kinds + 1))
    else
      foreign=$((foreign + count))
    fi
  done < <(colours "$WORK/idle-saver.png")
  check "saver covers the desktop (pixels of the desktop's colour left)" 0 "$desktop"
  if ((nonblack >= 500 && kinds >= 3)); then pass "saver has stamped drawings"; else
    fail "saver has stamped drawings" "expected at least 500 pixels in 3 or more drawing colours, got $nonblack in $kinds"; fi
  check "every pixel is black or a drawing colour (pixels of other colours)" 0 "$foreign"

  xdotool key a
  if wait_title "About Doodlix'N Tavs!" 3 >/dev/null; then pass "a key ends the saver into the about window"; else
    fail "a key ends the saver into the about window" "no about window within 3 s"; fi
  xdotool key Return
  if wait_gone "$saver" 10; then pass "Enter ends the program"; else
    fail "Enter ends the program" "doodlix $saver still runs after 3 s"; fi

  local again
  if again=$(wait_saver "$xss" 6); then pass "the next idle period starts the saver again"; else
    fail "the next idle period starts the saver again" "no doodlix window within 6 s"; fi

  out=$("$IDLE" --stop 2>&1)
  check "doodlix-idle --stop: exit status" 0 "$?"
  if wait_gone "$xss" 10; then pass "--stop ends xss-lock"; else fail "--stop ends xss-lock" "pid $xss still runs"; fi
  if [[ -n $again ]] && wait_gone "$again" 10; then pass "--stop ends the running saver"; else
    fail "--stop ends the running saver" "doodlix ${again:-?} still runs"; fi
  check "--stop puts the X screen-saver settings back" "$BASELINE" "$(x_saver)"
  check_match "--stop says what it restored" 'back to timeout 1234 s, cycle 567 s' "$out"
  # Idle past the 2 s timeout of before, by the X server's own clock.
  wait_idle 2500 10
  check "after --stop, idleness starts no saver" "" "$(our_doodlix)"
  check_match "--status after --stop" 'not running' "$("$IDLE" --status)"
}

# xset s activate, the X server's timer run out at once, starts the saver (the man page says so).
case_forced_start() {
  set_baseline
  "$IDLE" --program "$DOODLIX" 600 >/dev/null 2>&1
  local xss
  xss=$(idle_pid)
  if [[ -z $xss ]]; then fail "xset s activate starts the saver" "doodlix-idle 600 did not start"; return; fi
  xset s activate
  if wait_saver "$xss" 3 >/dev/null; then pass "xset s activate starts the saver"; else
    fail "xset s activate starts the saver" "no doodlix window within 3 s"; fi
  "$IDLE" --stop >/dev/null
  check "settings back after the forced start" "$BASELINE" "$(x_saver)"
}

# While the saver is up, the desktop's own timer still runs out: a locker that xss-lock starts on
# it does start, since the program never suspends the X server's screen saver.
case_desktop_timer_runs() {
  set_baseline
  xdotool mousemove 300 200
  "$DOODLIX" >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err" &
  local pid=$!
  PIDS+=("$pid")
  local w=""
  if ! w=$(wait_window "$pid" 5); then fail "the desktop's timer runs while the saver is up" "no saver window within 5 s"; return; fi
  rm -f "$WORK/locked"
  xset s 2
  xss-lock -- touch "$WORK/locked" >>"$WORK/xss-marker.log" 2>&1 &
  PIDS+=("$!")
  wait_for 10 test -e "$WORK/locked"
  if [[ -e $WORK/locked ]]; then pass "the desktop's timer runs out while the saver is up (a locker on it starts)"; else
    fail "the desktop's timer runs out while the saver is up (a locker on it starts)" \
      "no locker run within 10 s of 2 s of idleness; the program keeps the X screen saver from starting"; fi
  if runs "$pid"; then pass "the saver is still up beside it"; else
    fail "the saver is still up beside it" "doodlix ended"; fi
  stop_all
  set_baseline
}

# Without a login manager Debian 12's xss-lock ends after its first start of the saver, so
# doodlix-idle checks at start, says why, and leaves nothing changed.
case_idle_without_logind() {
  set_baseline
  local out status
  out=$(DBUS_SYSTEM_BUS_ADDRESS=$NO_BUS "$IDLE" --program "$DOODLIX" 2 2>&1)
  status=$?
  check "doodlix-idle without logind: exit status" 1 "$status"
  check_match "doodlix-idle without logind: names the cause and xautolock" 'systemd-logind.*xautolock -time' "$(tr '\n' ' ' <<<"$out")"
  check "doodlix-idle without logind: X settings unchanged" "$BASELINE" "$(x_saver)"
  check_match "doodlix-idle without logind: nothing left running" 'not running' "$("$IDLE" --status)"
  out=$("$IDLE" --program "$DOODLIX" 0 2>&1)
  check "doodlix-idle 0: refused with status 1" 1 "$?"
  check "doodlix-idle 0: X settings unchanged" "$BASELINE" "$(x_saver)"
}

# ---- The builds a packager or another compiler makes: each configured from scratch in a folder
# of its own, built whole, and its unit tests run. Warnings are shown but are no errors there
# (DOODLIX_WERROR is off by default), except in the clang build, where CI wants to hear of them.

JOBS=${DOODLIX_JOBS:-$(nproc)}

# build_and_unit_test LABEL DIR CMAKE_ARGS...
build_and_unit_test() {
  local label=$1 dir=$2 log=$WORK/${2##*/}.log out status
  shift 2
  if ! cmake -S "$ROOT" -B "$dir" "$@" >"$log" 2>&1; then
    fail "$label: configure" "$(tail -n 5 "$log")"
    return
  fi
  if ! cmake --build "$dir" -j"$JOBS" >>"$log" 2>&1; then
    fail "$label: build" "$(grep -m 3 -iE 'error|failed' "$log")"
    return
  fi
  pass "$label: configure and build"
  # The unit and simulation tests alone: the real-host ones are this very script and its kin.
  out=$(ctest --test-dir "$dir" --label-regex "^(unit|sim)$" --parallel "$JOBS" --timeout 120 --no-tests=error 2>&1)
  status=$?
  check "$label: unit tests: exit status" 0 "$status"
  check_match "$label: unit tests all pass" '100% tests passed, 0 tests failed out of [1-9][0-9]*' \
    "$(grep -E 'tests passed' <<<"$out")"
  ((${keep_build:-0})) || rm -rf "$dir"
}

# The first build of any packager or IDE: the defaults and a Release build type, without the
# Windows build and the web page (they are other builds, which a packager's tree does not have).
# Kept for case_packager_ctest.
PLAIN_BUILD=$WORK/build-plain
case_plain_build() {
  local keep_build=1
  build_and_unit_test "plain Release build" "$PLAIN_BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DDOODLIX_WINDOWS_BUILD="$WORK/no-windows-build" -DDOODLIX_WEB_SITE="$WORK/no-web-site"
}

# The README's doodlix-sim example as a new user follows it after tools/run: its build command
# (the preset's build folder given as this build's), then its scenario and command line as
# written, in a fresh folder; the two screenshots are the README's pictures of them.
case_readme_sim() {
  local readme=$ROOT/README.md dir=$WORK/readme-sim command status
  check_match "README: says to build doodlix-sim after tools/run" \
    'cmake --build --preset release --target doodlix-sim' "$(cat "$readme")"
  cmake --build "$BUILD" --target doodlix-sim >"$WORK/readme-build.log" 2>&1
  check "README: its doodlix-sim build command: exit status" 0 "$?"
  mkdir -p "$dir"
  sed -n '/^\$ cat first-page.txt$/,/^\$ build\/release\/doodlix-sim /{/^\$ /d;p}' "$readme" >"$dir/first-page.txt"
  command=$(sed -n 's/^\$ build\/release\/doodlix-sim //p' "$readme")
  check "README: the scenario and command line found" "yes yes" \
    "$([[ -s $dir/first-page.txt ]] && echo yes || echo no) $([[ -n $command ]] && echo yes || echo no)"
  # shellcheck disable=SC2086  # the README's arguments are words
  (cd "$dir" && "$BUILD/doodlix-sim" $command) >"$dir/out.log" 2>&1
  status=$?
  check "README: doodlix-sim $command: exit status" 0 "$status"
  check_match "README: the trace has the saver's stamps" '"ev":"blit","dst":"frmDoodlix"' "$(head -n 50 "$dir/trace.jsonl" 2>&1)"
  local shot picture
  for shot in "page:saver-page" "about:about_after_saver"; do
    picture=$ROOT/docs/images/${shot#*:}.png
    check "README: shots/${shot%%:*}.png is the README's picture (differing pixels)" 0 \
      "$(compare -metric AE "$dir/shots/${shot%%:*}.png" "$picture" null: 2>&1)"
  done
}

# tools/test as another user says at once that it needs root and why, and stops before it does
# anything (it would install nothing and fail later, at the tests that need root).
case_test_command_as_user() {
  if ((EUID != 0)); then
    skip "tools/test as another user: skipped: needs root to become another user"
    return
  fi
  local out status
  out=$(cd / && timeout 20 setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent \
    bash "$ROOT/tools/test" 2>&1 </dev/null)
  status=$?
  check "tools/test as nobody: exit status" 1 "$status"
  check_match "tools/test as nobody: says first that it needs root, and why" \
    '^tools/test needs root: it installs the Debian packages.*Xorg.*installs and removes the Debian package' \
    "$(tr '\n' ' ' <<<"$out")"
  check_match "tools/test as nobody: says how to run it" 'not root \(uid 65534\); run it as root' "$out"
  check "tools/test as nobody: no step started" "" "$(grep -E '^== ' <<<"$out")"
}

# packager_path DIR: a PATH folder DIR of links to every program on PATH but the X servers, Wine,
# the compositors, the browsers and node: a packager's build machine (dh_auto_test runs ctest).
PACKAGER_ABSENT="Xvfb Xorg X wine wine64 wineserver wineboot sway swaymsg weston chromium firefox-esr node nodejs npm"
packager_path() {
  local dir=$1 bin f name
  mkdir -p "$dir"
  for bin in ${PATH//:/ }; do
    for f in "$bin"/*; do
      name=${f##*/}
      [[ -x $f && ! -d $f && ! -e $dir/$name && " $PACKAGER_ABSENT " != *" $name "* ]] && ln -s "$f" "$dir/$name"
    done
  done
}

# The plain build's whole ctest as a packager runs it: no X server, no Wine, no compositor, no
# browser or node on PATH, no Windows build, no web page. Every test passes or is skipped, and
# each skipped one says why; the unit and simulation tests all run and pass, and leave nothing in
# TMPDIR; what tools/test reads (tools/lib/ctest_skips.sh) counts those skips as failures there,
# and every test has a label that one of tools/test's steps runs.
case_packager_ctest() {
  [[ -f $PLAIN_BUILD/CTestTestfile.cmake ]] || case_plain_build
  if [[ ! -f $PLAIN_BUILD/CTestTestfile.cmake ]]; then
    fail "packager's ctest" "no plain build in $PLAIN_BUILD"
    return
  fi
  local bin=$WORK/packager-bin out=$WORK/packager-ctest.out status reasons name
  packager_path "$bin"
  check "packager's PATH: none of the absent programs found" "" \
    "$(for name in $PACKAGER_ABSENT; do PATH=$bin command -v "$name"; done)"
  # The tests' temporary files go below a folder of this case's, which they leave empty.
  local tmp=$WORK/packager-tmp
  mkdir -p "$tmp"
  env -u TEST_TMPDIR PATH="$bin" TMPDIR="$tmp" ctest --test-dir "$PLAIN_BUILD" --parallel "$JOBS" \
    --timeout 300 --no-tests=error >"$out" 2>&1 </dev/null
  status=$?
  check "packager's ctest: the tests leave nothing in TMPDIR" "" "$(cd "$tmp" && find . -mindepth 1 | head -n 5)"
  check "packager's ctest: exit status" 0 "$status"
  check_match "packager's ctest: no test failed" '100% tests passed, 0 tests failed out of [1-9][0-9]*' \
    "$(grep -E 'tests passed' "$out")"
  reasons=$(ctest_skips "$PLAIN_BUILD" "$out")
  check "packager's ctest: some tests skipped, which tools/test takes for a failure (ctest_skips status)" 1 "$?"
  check "packager's ctest: every skipped test says why (those without a reason)" "" \
    "$(grep -F '(no reason given)' <<<"$reasons")"
  # What each kind of test was skipped for: the program, server or build it lacks.
  local entry expected
  for entry in "desktop|Xvfb" "desktop.no-wm|Xvfb" "fixture.desktop.x-openbox.start|no Xvfb" "citizen|Xvfb" \
    "wayland|need sway" "wine.file|Xvfb|Windows build" "fixture.wine-prefix.start|Xvfb|Windows build" \
    "web|no web page in $WORK/no-web-site"; do
    name=${entry%%|*} expected=${entry#*|}
    check_match "packager's ctest: $name skipped for what is absent" "^  $name: .*($expected)" \
      "$(grep -F -- "  $name: " <<<"$reasons")"
  done
  # Only tests of a real host or another build skip: the unit and simulation tests all ran.
  local unit skipped_unit=""
  unit=$(ctest --test-dir "$PLAIN_BUILD" -N -L '^(unit|sim)$' | sed -n 's/^ *Test *#[0-9]*: //p')
  for name in $(sed -n 's/^  \([^:]*\): .*/\1/p' <<<"$reasons"); do
    grep -qxF -- "$name" <<<"$unit" && skipped_unit+=" $name"
  done
  check_match "packager's ctest: the unit and simulation tests are there" '[1-9][0-9]' "$(wc -l <<<"$unit")"
  check "packager's ctest: no unit or simulation test skipped" "" "$skipped_unit"

  # And tools/test runs every test: each has a label one of its steps selects (the fixtures' start
  # and stop tests run with the tests that need them).
  local regexes unlabelled="" test labels label regex found
  regexes=$(sed -n 's/^  "[^|]*|ctest_label [a-z]* \([^ "]*\).*/\1/p' "$ROOT/tools/test" | sort -u)
  check_match "tools/test's steps select labels" 'unit' "$regexes"
  while IFS=$'\t' read -r test labels; do
    [[ $test == fixture.* ]] && continue
    found=0
    for label in ${labels//,/ }; do
      for regex in $regexes; do [[ $label =~ $regex ]] && found=1; done
    done
    ((found)) || unlabelled+=" $test${labels:+ ($labels)}"
  done < <(ctest --test-dir "$PLAIN_BUILD" --show-only=json-v1 |
    jq -r '.tests[] | [.name, ([.properties[]? | select(.name == "LABELS") | .value[]] | join(","))] | @tsv')
  check "every test has a label a step of tools/test runs (those without)" "" "$unlabelled"
}

# Debian's own flags (dpkg-buildflags with every hardening feature), as a Debian package build
# passes them: build type None, so that only those flags count; CMake takes no CPPFLAGS, so they go
# with the compiler flags, as debhelper does it.
case_debian_flags_build() {
  if ! command -v dpkg-buildflags >/dev/null 2>&1; then
    fail "Debian-flags build" "dpkg-buildflags not found (dpkg-dev)"
    return
  fi
  local cppflags
  cppflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
  CFLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS) $cppflags" \
    CXXFLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) $cppflags" \
    LDFLAGS=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS) \
    build_and_unit_test "Debian-flags build" "$WORK/build-debian" -DCMAKE_BUILD_TYPE=None
}

case_clang_build() {
  if ! command -v clang++ >/dev/null 2>&1; then
    fail "clang build" "clang++ not found (clang)"
    return
  fi
  CC=clang CXX=clang++ build_and_unit_test "clang build" "$WORK/build-clang" -DCMAKE_BUILD_TYPE=Release \
    -DDOODLIX_WERROR=ON
}

# The expected installed files and links, below the prefix: the user's package. The developer
# tools are a component of their own (DEVTOOL_FILES), installed only when asked for.
HICOLOR_SIZES="16 22 24 32 48 64 128 256"
INSTALLED_FILES=$(
  printf '%s\n' bin/doodlix-idle games/doodlix libexec/xscreensaver/doodlix \
    share/applications/doodlix.desktop share/doc/doodlix/changelog.gz share/doc/doodlix/copyright \
    share/doc/doodlix/desktop.md share/doodlix/TADA.WAV share/man/man1/doodlix-idle.1.gz \
    share/metainfo/invalid.doodlix.doodlix.metainfo.xml \
    share/man/man6/doodlix.6.gz share/xscreensaver/config/doodlix.xml
  for size in $HICOLOR_SIZES; do echo "share/icons/hicolor/${size}x$size/apps/doodlix.png"; done
)
INSTALLED_FILES=$(sort <<<"$INSTALLED_FILES")
DEVTOOL_FILES="bin/doodlix-fuzz
bin/doodlix-sim
share/doc/doodlix/doodlix-sim.md
share/man/man1/doodlix-sim.1.gz"

# The files and links below a folder, one a line, sorted.
files_below() { (cd "$1" 2>/dev/null && find . -not -type d | sed 's|^\./||' | sort); }

# check_icons NAME PREFIX: each hicolor icon below PREFIX is a PNG of its folder's size.
check_icons() {
  local size got bad=""
  for size in $HICOLOR_SIZES; do
    got=$(identify -format '%m %wx%h' "$2/share/icons/hicolor/${size}x$size/apps/doodlix.png" 2>&1)
    [[ $got == "PNG ${size}x$size" ]] || bad+="${bad:+; }${size}x$size: $got"
  done
  check "$1: every hicolor icon is a PNG of its folder's size" "" "$bad"
}

# check_installed_tree NAME PREFIX: the hack is a relative link to the program; the settings file
# is one XScreenSaver reads, running doodlix --root; TADA.WAV is a WAV file; the icons.
check_installed_tree() {
  local prefix=$2
  check "$1: the XScreenSaver hack links to the program" "$prefix/games/doodlix" \
    "$(readlink -f "$prefix/libexec/xscreensaver/doodlix")"
  check "$1: the hack link is relative" "../../games/doodlix" "$(readlink "$prefix/libexec/xscreensaver/doodlix")"
  check_match "$1: the settings file names the hack and its --root" \
    '<screensaver name="doodlix".*<command arg="--root"/>' \
    "$(tr '\n' ' ' <"$prefix/share/xscreensaver/config/doodlix.xml" 2>&1)"
  check "$1: TADA.WAV is a PCM WAV file" "RIFF WAVE" \
    "$(od -An -c -N 12 "$prefix/share/doodlix/TADA.WAV" 2>&1 | awk '{ print $1 $2 $3 $4, $9 $10 $11 $12 }')"
  check_icons "$1" "$prefix"
}

# cmake --install puts exactly those files below the prefix, and the devtools component the
# developer tools; the pages render without warnings and the menu entry validates.
case_cmake_install() {
  local prefix=$WORK/prefix
  cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1
  check "cmake --install: exit status" 0 "$?"
  check "cmake --install: the files installed" "$INSTALLED_FILES" "$(files_below "$prefix")"
  check_installed_tree "cmake --install" "$prefix"
  local page warnings
  for page in man6/doodlix.6.gz man1/doodlix-idle.1.gz; do
    warnings=$(MANPAGER=cat MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>&1 >/dev/null)
    check "man page $page renders without warnings" "" "$warnings"
  done
  check "staged menu entry passes desktop-file-validate" "" "$(desktop-file-validate "$prefix/share/applications/doodlix.desktop" 2>&1)"
  check_metainfo "staged" "$prefix/share/metainfo/invalid.doodlix.doodlix.metainfo.xml"

  local dev=$WORK/prefix-dev
  cmake --install "$BUILD" --prefix "$dev" --component devtools >>"$WORK/install.log" 2>&1
  check "cmake --install --component devtools: exit status" 0 "$?"
  check "cmake --install --component devtools: the developer tools" "$DEVTOOL_FILES" "$(files_below "$dev")"
  check "staged doodlix-sim --help" $'usage: doodlix-sim SCENARIO [--trace FILE] [--png-dir DIR] [--record FILE]\n       doodlix-sim --replay RECORD [--trace FILE] [--png-dir DIR] [--png NAME@MS]...' \
    "$("$dev/bin/doodlix-sim" --help 2>&1)"

  # Both installs into one prefix that has another program's icon, then the build's
  # uninstall.cmake: nothing of doodlix's is left, nor its own folders; the other file stays.
  local both=$WORK/prefix-both other=share/icons/hicolor/16x16/apps/other.png
  mkdir -p "$both/${other%/*}" && echo other >"$both/$other"
  cmake --install "$BUILD" --prefix "$both" >>"$WORK/install.log" 2>&1 &&
    cmake --install "$BUILD" --prefix "$both" --component devtools >>"$WORK/install.log" 2>&1
  check "both installs into one prefix: exit status" 0 "$?"
  cmake -P "$BUILD/uninstall.cmake" >"$WORK/uninstall.log" 2>&1
  check "uninstall.cmake: exit status" 0 "$?"
  check "uninstall.cmake: the files and links left below the prefix" "$other" "$(files_below "$both")"
  check "uninstall.cmake: doodlix's own folders are gone" "" "$(cd "$both" && find . -type d -name doodlix)"
}

# check_metainfo NAME FILE: the AppStream metainfo passes appstreamcli validate with no warning or
# error (offline: its links are not fetched), launches the installed menu entry and names the
# changelog's newest release.
check_metainfo() {
  if ! command -v appstreamcli >/dev/null 2>&1; then
    fail "$1 metainfo: appstreamcli validate" "appstreamcli not found (appstream)"
    return
  fi
  local out status
  out=$(appstreamcli validate --no-net --no-color "$2" 2>&1)
  status=$?
  check "$1 metainfo: appstreamcli validate: exit status" 0 "$status"
  check "$1 metainfo: appstreamcli validate: no warnings or errors" "" "$(grep -E '^[EW]: ' <<<"$out")"
  check_match "$1 metainfo: launches the menu entry" '<launchable type="desktop-id">doodlix.desktop</launchable>' "$(cat "$2")"
  check_match "$1 metainfo: its release is the changelog's" \
    "<release version=\"$(dpkg-parsechangelog -l "$ROOT/CHANGELOG" -S Version)\" date=\"$(
      date -u -d "$(dpkg-parsechangelog -l "$ROOT/CHANGELOG" -S Date)" +%F)\"" "$(cat "$2")"
}

# Every manual page passes mandoc's checks with nothing above style level (full dates among
# them), and the program's page documents every option, the keys, the environment and the files.
case_man_pages() {
  if ! command -v mandoc >/dev/null 2>&1; then
    fail "mandoc -Tlint" "mandoc not found (mandoc)"
    return
  fi
  local page
  for page in "$ROOT"/docs/man/*.[1-9]; do
    check "mandoc -Tlint ${page##*/}: nothing above style level" "" "$(mandoc -Tlint -Wwarning "$page" 2>&1)"
  done
  local text absent="" word
  text=$(MANPAGER=cat MANWIDTH=200 man -l "$ROOT/docs/man/doodlix.6" 2>/dev/null)
  for word in /c --root --window-id --help --version KEYS Ctrl+Shift+W DOODLIX_TRACE XSCREENSAVER_WINDOW \
    DISPLAY XDG_DATA_HOME XDG_DATA_DIRS XDG_RUNTIME_DIR TADA.WAV /usr/share/doodlix/TADA.WAV; do
    grep -qF -- "$word" <<<"$text" || absent+=" $word"
  done
  check "man 6 doodlix documents the options, keys, environment and files (missing)" "" "$absent"

  # And it documents nothing the program does not do: each variable its ENVIRONMENT names is read
  # by the program's own code (a string literal of its name), or by the library that reads it for
  # the program (SDL's sound output, libdbus's system bus).
  local names unread="" name dirs=()
  names=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /{/^\.TP/{n;p}}' "$ROOT/docs/man/doodlix.6" |
    grep -oE '\b[A-Z][A-Z0-9_]{2,}\b' | sort -u)
  for name in ui core apps; do [[ -d $ROOT/$name ]] && dirs+=("$ROOT/$name"); done
  for name in $names; do
    case $name in SDL_AUDIODRIVER | DBUS_SYSTEM_BUS_ADDRESS) continue ;; esac
    grep -rqF --include='*.cpp' --include='*.h' "\"$name\"" "${dirs[@]}" || unread+=" $name"
  done
  check_match "man 6 doodlix: its ENVIRONMENT names variables" 'DISPLAY' "$names"
  check "man 6 doodlix: every variable of its ENVIRONMENT is read by the program (not read)" "" "$unread"

  # The pages the package installs point only to pages of ours that it installs too (doodlix-sim's
  # is the developer tools', which the package leaves out).
  local installed_page ref pages_named="" not_shipped=""
  for installed_page in $(grep -oE '^share/man/man[1-9]/doodlix[^/]*\.[1-9]\.gz$' <<<"$INSTALLED_FILES"); do
    page=${installed_page##*/}
    page=${page%.gz}
    while read -r ref; do
      [[ -n $ref ]] || continue
      pages_named+=" $ref"
      grep -qx "share/man/man${ref##*.}/$ref.gz" <<<"$INSTALLED_FILES" || not_shipped+=" $page: $ref"
    done < <(sed -n '/^\.SH "SEE ALSO"/,/^\.SH /p' "$ROOT/docs/man/$page" |
      sed -n 's/^\.BR \(doodlix[^ ]*\) (\([1-9]\)).*/\1.\2/p' | sed 's/\\-/-/g')
  done
  check_match "the installed pages' SEE ALSO name pages of ours" 'doodlix-idle\.1' "$pages_named"
  check "the installed pages' SEE ALSO name only pages of ours the package installs (others)" "" "$not_shipped"
}

# cpack_into DIR [BUILD]: packages the build (default $BUILD) into DIR; prints the .deb's path.
cpack_into() {
  cpack -G DEB --config "${2:-$BUILD}/CPackConfig.cmake" -B "$1" >"$1.log" 2>&1 || return 1
  local debs=("$1"/doodlix_1.34_*.deb)
  [[ -f ${debs[0]} ]] && echo "${debs[0]}"
}

# deb_kib DEB: what the package's files take as dpkg-gencontrol counts Installed-Size, in KiB:
# each regular file its size in whole KiB rounded up, each folder and link 1.
deb_kib() {
  dpkg-deb -c "$1" | awk '{ if (substr($1, 1, 1) == "-") kib += int(($3 + 1023) / 1024); else kib += 1 }
                          END { print kib + 0 }'
}
# depends_names DEB: the package names of its Depends field, versions left out, sorted.
depends_names() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/([^)]*)//; s/ //g' | sort | tr '\n' ' '; }

# Without dpkg-shlibdeps (a packager's machine without dpkg-dev) the package names its libraries
# itself: the same packages as dpkg-shlibdeps finds for the programs, versions aside; both
# packages' Installed-Size is what their files take, as dpkg counts it.
case_fallback_depends() {
  [[ -f $PLAIN_BUILD/CPackConfig.cmake ]] || case_plain_build
  local with without
  if ! with=$(cpack_into "$WORK/deb-shlibdeps" "$PLAIN_BUILD"); then
    fail "package with dpkg-shlibdeps" "$(tail -n 3 "$WORK/deb-shlibdeps.log")"
    return
  fi
  check_match "dpkg-shlibdeps gave the Depends (versions in it)" 'libxcb1 \(>= [0-9.]+\)' "$(dpkg-deb -f "$with" Depends)"
  if ! cmake -DDOODLIX_DPKG_SHLIBDEPS=OFF "$PLAIN_BUILD" >"$WORK/fallback-configure.log" 2>&1 ||
    ! without=$(cpack_into "$WORK/deb-fallback" "$PLAIN_BUILD"); then
    fail "package without dpkg-shlibdeps" "$(tail -n 3 "$WORK/fallback-configure.log" "$WORK/deb-fallback.log" 2>&1)"
    return
  fi
  check "without dpkg-shlibdeps: the libraries named by name, no versions" "" \
    "$(dpkg-deb -f "$without" Depends | grep -o '(.*)')"
  check "without dpkg-shlibdeps: Depends names the packages dpkg-shlibdeps finds" \
    "$(depends_names "$with")" "$(depends_names "$without")"
  check_match "Depends has the Wayland client libraries" 'libwayland-client0 libwayland-cursor0 ' "$(depends_names "$with")"
  local deb
  for deb in "$with" "$without"; do
    check "Installed-Size is what the files take, as dpkg counts it (${deb#"$WORK"/})" \
      "$(deb_kib "$deb")" "$(dpkg-deb -f "$deb" Installed-Size)"
  done
  cmake -UDOODLIX_DPKG_SHLIBDEPS "$PLAIN_BUILD" >>"$WORK/fallback-configure.log" 2>&1
}

# Two package builds of one commit are the same, byte for byte, whatever the builder's umask and
# generator: one packaged from this build (Ninja) under umask 022, one built from scratch by Make
# in another folder, at another time, and packaged under umask 077 (the time stamps come from the last commit, the folders leave
# no trace in the programs, and the modes of the package's folders and archive members are set
# rather than taken from the umask). That second build is also a packager's: configured with
# BUILD_TESTING=OFF and without Xlib's pkg-config file (libx11-dev is only the benchmarks'), it
# builds no tests and no Xlib benchmark, and still makes the same package.
case_reproducible() {
  if ! git -C "$ROOT" rev-parse HEAD >/dev/null 2>&1; then
    skip "reproducible package: skipped: the source is not a git checkout"
    return
  fi
  local again=$WORK/build-again first second type pc=$WORK/pkgconfig-without-x11 dir f
  if ! first=$( umask 022 && cpack_into "$WORK/deb-first"); then
    fail "reproducible package: the first package" "$(tail -n 3 "$WORK/deb-first.log")"
    return
  fi
  mkdir -p "$pc"
  for dir in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
    for f in "$dir"/*.pc; do
      [[ -e $f && ${f##*/} != x11.pc && ! -e $pc/${f##*/} ]] && ln -s "$f" "$pc/${f##*/}"
    done
  done
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
  if PKG_CONFIG_LIBDIR=$pc PKG_CONFIG_PATH='' pkg-config --exists x11; then
    fail "reproducible package: Xlib hidden from pkg-config" "x11.pc is still found through $pc"
    return
  fi
  if ! ( umask 077 && export PKG_CONFIG_LIBDIR=$pc PKG_CONFIG_PATH='' &&
    cmake -S "$ROOT" -B "$again" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTING=OFF &&
      cmake --build "$again" -j"$JOBS" ) >"$WORK/build-again.log" 2>&1; then
    fail "reproducible package: a second build (Make, umask 077, BUILD_TESTING=OFF, no x11.pc)" \
      "$(grep -m 3 -iE 'error|failed|x11' "$WORK/build-again.log")"
    return
  fi
  pass "a Make build without x11.pc, BUILD_TESTING=OFF, umask 077: configure and build"
  check "BUILD_TESTING=OFF: no test registered, no test program built" "0 none" \
    "$(ctest --test-dir "$again" -N 2>/dev/null | sed -n 's/^Total Tests: //p' | grep . || echo 0) $(
      find "$again" -name 'doodlix_*tests' -type f | head -n 1 | grep . || echo none)"
  check "without Xlib: the Xlib benchmarks are left out" "" \
    "$(make -C "$again" help 2>/dev/null | grep -oE 'doodlix-(xlib-floor|first-frame)' | sort -u)"
  if ! second=$( umask 077 && cpack_into "$WORK/deb-second" "$again"); then
    fail "reproducible package: the second package" "$(tail -n 3 "$WORK/deb-second.log")"
    return
  fi
  check "package built under umask 077: every folder is rwxr-xr-x (others)" "" \
    "$(dpkg-deb -c "$second" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { printf "%s %s; ", $1, $6 }')"
  check "package built under umask 077: its archive members are rw-r--r--" "rw-r--r-- rw-r--r-- rw-r--r--" \
    "$(ar tv "$second" | awk '{ print $1 }' | tr '\n' ' ' | sed 's/ $//')"
  check "two package builds of one commit ($(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$BUILD/CMakeCache.txt") under umask 022, Make under 077) have the same SHA-256" \
    "$(sha256sum <"$first")" "$(sha256sum <"$second")"
  check "the package's files are stamped with the last commit's time" \
    "$(date -u -d "@$(git -C "$ROOT" log -1 --format=%ct)" '+%Y-%m-%d %H:%M')" \
    "$(TZ=UTC dpkg-deb -c "$first" | awk '$6 ~ /games\/doodlix$/ { print $4, $5 }')"
  rm -rf "$again"
}

# The .deb: built from this build, checked by lintian, installed, used, removed.
case_deb() {
  if ((EUID != 0)); then
    skip "Debian package: skipped: needs root (it is installed and removed with apt-get)"
    return
  fi
  if [[ $(dpkg-query -W -f='${db:Status-Status}' doodlix 2>/dev/null) == installed ]]; then
    skip "Debian package: skipped: a doodlix package is already installed here and is left alone"
    return
  fi
  local dir=$WORK/deb deb
  if ! deb=$(cpack_into "$dir"); then
    fail "cpack -G DEB writes doodlix_1.34_<arch>.deb" "none in $dir: $(tail -n 3 "$dir.log")"
    return
  fi
  pass "cpack -G DEB writes $(basename "$deb")"
  check "package name" doodlix "$(dpkg-deb -f "$deb" Package)"
  check "package version" 1.34 "$(dpkg-deb -f "$deb" Version)"
  check "the changelog's version is the package's" 1.34 "$(dpkg-parsechangelog -l "$ROOT/CHANGELOG" -S Version)"
  check_match "package maintainer" '^.+ <[^@ ]+@[^> ]+>$' "$(dpkg-deb -f "$deb" Maintainer)"
  local depends recommends dep
  depends=$(dpkg-deb -f "$deb" Depends)
  recommends=$(dpkg-deb -f "$deb" Recommends)
  # SDL2 and libdbus are loaded only for the sound and for ending the session.
  for dep in libsdl2-2.0-0 libdbus-1-3; do
    check_match "package recommends $dep" "(^|, )$dep( |,|$)" "$recommends"
    if [[ "$depends" =~ (^|, )$dep( |,|$) ]]; then fail "package does not depend on $dep" "Depends: $depends"
    else pass "package does not depend on $dep"; fi
  done
  # The C++ runtime is the system's, so that its security fixes reach the program.
  check_match "package depends on libstdc++6" "(^|, )libstdc\+\+6( |,|$)" "$depends"
  # The glyphs are baked into the program: no font, no FreeType, and so no libpng.
  for dep in fonts-liberation libfreetype6 libpng16-16; do
    if [[ "$depends" =~ (^|, )$dep( |,|$) ]]; then fail "package does not depend on $dep" "Depends: $depends"
    else pass "package does not depend on $dep"; fi
  done
  local tags status
  tags=$(lintian --fail-on error,warning "$deb" 2>&1)
  status=$?
  check "lintian --fail-on error,warning: exit status" 0 "$status"
  check "lintian: no error or warning tags" "" "$(grep -E '^[EW]: ' <<<"$tags")"

  # The program of the package is hardened, and stripped of symbols and the compiler's notes.
  local tree=$WORK/deb-tree elf
  dpkg-deb -x "$deb" "$tree"
  elf=$tree/usr/games/doodlix
  check "the program links neither FreeType nor libpng" "" \
    "$(readelf -d "$elf" | grep -E 'NEEDED.*\[lib(freetype|png)')"
  check "the program links the system's libstdc++ and libgcc_s" "[libstdc++.so.6] [libgcc_s.so.1]" \
    "$(readelf -d "$elf" | grep -oE 'NEEDED.*\[lib(stdc\+\+|gcc_s)\.so[^]]*\]' | grep -oE '\[.*\]' | tr '\n' ' ' | sed 's/ $//')"
  check "the program is position-independent" DYN "$(readelf -h "$elf" | awk '/Type:/ { print $2 }')"
  check_match "the program binds now" 'BIND_NOW|FLAGS_1.*NOW' "$(readelf -d "$elf")"
  check_match "the program has a stack protector" '__stack_chk_fail' "$(readelf --dyn-syms -W "$elf")"
  check_match "the program uses fortified functions" '__[a-z_]+_chk' "$(readelf --dyn-syms -W "$elf" | grep -v __stack_chk)"
  check "the program has no symbol table, .comment, .note or debug sections" "" \
    "$(readelf -S -W "$elf" | grep -oE '\.(symtab|comment|note|debug_[a-z]+) ' | sort -u | tr -d '\n')"

  (cd "$dir" && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y \
    "./$(basename "$deb")" >"$WORK/apt.log" 2>&1 </dev/null)
  status=$?
  [[ $(dpkg-query -W -f='${db:Status-Status}' doodlix 2>/dev/null) == installed ]] && DEB_INSTALLED=1
  check "apt-get install ./$(basename "$deb"): exit status" 0 "$status"
  if ((!DEB_INSTALLED)); then
    fail "package installed" "dpkg does not list doodlix as installed: $(tail -n 5 "$WORK/apt.log")"
    return
  fi
  # A user's PATH on Debian (login.defs) has the games folder.
  local program user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
  check "doodlix on a user's PATH" /usr/games/doodlix "$(PATH=$user_path command -v doodlix)"
  check "doodlix-idle on a user's PATH" /usr/bin/doodlix-idle "$(PATH=$user_path command -v doodlix-idle)"
  for program in doodlix-sim doodlix-fuzz; do
    check "developer tool $program not installed" "" "$(PATH=$user_path command -v "$program")"
  done
  check_installed_tree "installed package" /usr

  # The installed program shows the about window on this display and plays the
  # package's TADA.WAV (there is none in the current folder or beside the program): SDL's disk
  # audio driver writes what is played to a file, which then holds the fanfare's samples.
  tail -c +45 /usr/share/doodlix/TADA.WAV >"$WORK/fanfare.samples"
  mkdir -p "$WORK/no-sound-here"
  (cd "$WORK/no-sound-here" && exec env -u XDG_DATA_HOME -u XDG_DATA_DIRS SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$WORK/fanfare.raw" /usr/games/doodlix /c \
    >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err") &
  local pid=$!
  PIDS+=("$pid")
  if wait_title "About Doodlix'N Tavs!" 5 >/dev/null; then pass "installed doodlix /c shows the about window"; else
    fail "installed doodlix /c shows the about window" "none within 5 s: $(tail -n 2 "$WORK/doodlix.err")"; fi
  local found=0
  hex_bytes "$WORK/fanfare.samples" >"$WORK/fanfare.hex"   # too long for a command line
  fanfare_played() { [[ -f "$WORK/fanfare.raw" ]] && hex_bytes "$WORK/fanfare.raw" | grep -qF -f "$WORK/fanfare.hex"; }
  wait_for 8 fanfare_played && found=1
  check "installed doodlix /c plays the package's fanfare (its samples in order in SDL's output)" 1 "$found"
  kill_own TERM "$pid"
  wait_gone "$pid" 3
  stop_all

  # The NAME line of each page as a reader sees it (justification's runs of blanks squeezed), or
  # man's complaint.
  local text
  text=$(MANPAGER=cat MANWIDTH=80 man 6 doodlix 2>&1 | tr -s ' ' | sed -n '/^NAME/{n;p;q}; /manual entry/p')
  check_match "man 6 doodlix renders" "doodlix - the Doodlix'N Tavs! screen saver" "$text"
  text=$(MANPAGER=cat MANWIDTH=80 man 1 doodlix-idle 2>&1 | tr -s ' ' | sed -n '/^NAME/{n;p;q}; /manual entry/p')
  check_match "man 1 doodlix-idle renders" 'doodlix-idle - start the doodlix screen saver' "$text"
  check "desktop-file-validate accepts the installed entry" "" \
    "$(desktop-file-validate /usr/share/applications/doodlix.desktop 2>&1)"
  check_metainfo "installed" /usr/share/metainfo/invalid.doodlix.doodlix.metainfo.xml

  local listed files=() f
  listed=$(dpkg -L doodlix)
  while read -r f; do [[ -f $f || -L $f ]] && files+=("$f"); done <<<"$listed"
  check "dpkg -L lists the installed files and links" "/usr/${INSTALLED_FILES//$'\n'/$'\n'/usr/}" \
    "$(printf '%s\n' "${files[@]}" | sort)"

  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove -y doodlix \
    >>"$WORK/apt.log" 2>&1 </dev/null
  check "apt-get remove -y doodlix: exit status" 0 "$?"
  [[ $(dpkg-query -W -f='${db:Status-Status}' doodlix 2>/dev/null) == installed ]] || DEB_INSTALLED=0
  check "package no longer installed" 0 "$DEB_INSTALLED"
  local left=()
  for f in "${files[@]}"; do [[ -e $f || -L $f ]] && left+=("$f"); done
  for f in /usr/share/doc/doodlix /usr/share/doodlix; do [[ -d $f ]] && left+=("$f"); done
  check "no file, link or folder of the package left after remove" "" "${left[*]}"
}

DOODLIX_DESKTOP_CASES=${DOODLIX_CITIZEN_CASES:-}
desktop_run_cases
