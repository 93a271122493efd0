#!/usr/bin/env bash
# A CTest fixture: the Wine prefix the Wine tests copy (tests/harness/host_tests.cmake), made
# once by wineboot on a display of its own.
#
# Usage: tests/windows/wine_prefix_fixture.sh start DIR [SCR]   (the prefix in DIR/prefix)
#        tests/windows/wine_prefix_fixture.sh stop DIR          (its server ended, DIR removed)
# The Wine tests take it from DOODLIX_WINE_PREFIX=DIR. Without Wine, an X server, or the Windows
# build's SCR (when named), start is skipped: the tests, which check the same, skip too, and no
# prefix is made for nothing.

# shellcheck source=tests/windows/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
dir=${2:?usage: wine_prefix_fixture.sh start|stop DIR [SCR]}
case $1 in
  start)
    find_wine || skip_test "wine64 and wineserver are needed (apt-get install -y wine64)"
    for tool in Xvfb openbox wmctrl xdotool; do
      command -v "$tool" >/dev/null 2>&1 || skip_test "no $tool on PATH for wineboot's display"
    done
    [[ -z ${3:-} || -f $3 ]] || skip_test "no Windows build: no file at $3 (tools/build-windows makes it)"
    [[ -d $dir/prefix ]] && WINEPREFIX=$dir/prefix "$WINESERVER" -k >/dev/null 2>&1
    rm -rf "$dir"
    mkdir -p "$dir"
    t0=$SECONDS
    make_prefix "$dir" || { echo "the Wine prefix could not be made:" >&2; cat "$dir/wineboot.log" >&2; exit 1; }
    echo "the Wine prefix was made in $((SECONDS - t0)) s in $dir/prefix"
    ;;
  stop)
    find_wine || { rm -rf "$dir"; exit 0; }
    [[ -d $dir/prefix ]] && WINEPREFIX=$dir/prefix "$WINESERVER" -k >/dev/null 2>&1
    rm -rf "$dir"
    ;;
  *) echo "usage: wine_prefix_fixture.sh start|stop DIR" >&2; exit 2 ;;
esac
