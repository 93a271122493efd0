#!/usr/bin/env bash
# The web page's tests in Debian's headless chromium and firefox-esr (tests/web/web_tests.js): the
# page built by tools/build-web against doodlix-sim's screenshots, traces and replays, and its
# start, input, failures, end and restart.
#   tests/web/run_web_tests.sh SITE_DIR DOODLIX_SIM
# puppeteer-core, as package-lock.json pins it, is installed under build/web-tests/ the first
# time (tools/lib/web_node_modules.sh).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
if (($# != 2)); then
  echo "usage: tests/web/run_web_tests.sh SITE_DIR DOODLIX_SIM" >&2
  exit 2
fi
site=$1
sim=$2
# shellcheck source=tests/harness/common.sh
source "$root/tests/harness/common.sh"  # skip_test
# The page is another build than this one's, and the browser and node may not be there (a
# packager's build): skipped, with the reason. doodlix-sim is this build's own.
[[ -f $site/index.html && -f $site/doodlix.wasm ]] || skip_test "no web page in $site: run tools/build-web"
[[ -x $sim ]] || { echo "no doodlix-sim at $sim" >&2; exit 1; }
chromium=$(command -v chromium) || skip_test "chromium is not installed (Debian package chromium)"
firefox=$(command -v firefox-esr) || skip_test "firefox-esr is not installed (Debian package firefox-esr)"
command -v node >/dev/null || skip_test "node is not installed (Debian package nodejs)"

# shellcheck source=tools/lib/web_node_modules.sh
source "$root/tools/lib/web_node_modules.sh"
modules=$(web_node_modules "$root") || { echo "cannot install puppeteer-core (npm ci in build/web-tests)" >&2; exit 1; }

NODE_PATH=$modules exec node "$here/web_tests.js" "$site" "$sim" "$chromium" "$firefox"
