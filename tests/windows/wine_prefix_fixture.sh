#!/usr/bin/env bash
# A CTest fixture: the Wine prefix the Wine tests copy (tests/harness/host_tests.cmake), made
# once by wineboot on a display of its own.
#
# Usage: tests/windows/wine_prefix_fixture.sh start DIR   (the prefix in DIR/prefix)
#        tests/windows/wine_prefix_fixture.sh stop DIR    (its server ended, DIR removed)
# The Wine tests take it from DOODLIX_WINE_PREFIX=DIR.

# shellcheck source=tests/windows/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
find_wine || { echo "wine64 and wineserver are needed (apt-get install -y wine64)" >&2; exit 2; }
dir=${2:?usage: wine_prefix_fixture.sh start|stop DIR}
case $1 in
  start)
    [[ -d $dir/prefix ]] && WINEPREFIX=$dir/prefix "$WINESERVER" -k >/dev/null 2>&1
    rm -rf "$dir"
    mkdir -p "$dir"
    t0=$SECONDS
    make_prefix "$dir" || { echo "the Wine prefix could not be made:" >&2; cat "$dir/wineboot.log" >&2; exit 1; }
    echo "the Wine prefix was made in $((SECONDS - t0)) s in $dir/prefix"
    ;;
  stop)
    [[ -d $dir/prefix ]] && WINEPREFIX=$dir/prefix "$WINESERVER" -k >/dev/null 2>&1
    rm -rf "$dir"
    ;;
  *) echo "usage: wine_prefix_fixture.sh start|stop DIR" >&2; exit 2 ;;
esac
