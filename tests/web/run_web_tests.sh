#!/usr/bin/env bash
# The web page's tests in Debian's headless chromium (tests/web/web_tests.js): the page built by
# tools/build-web against doodlix-sim's screenshots and traces, and its input, end and restart.
#   tests/web/run_web_tests.sh SITE_DIR DOODLIX_SIM
# puppeteer-core, as package-lock.json pins it, is installed under build/web-tests/ the first
# time (from the npm registry) and again only when the lock file changes.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
if (($# != 2)); then
  echo "usage: tests/web/run_web_tests.sh SITE_DIR DOODLIX_SIM" >&2
  exit 2
fi
site=$1
sim=$2
[[ -f $site/index.html && -f $site/doodlix.wasm ]] || { echo "no web page in $site: run tools/build-web" >&2; exit 1; }
[[ -x $sim ]] || { echo "no doodlix-sim at $sim" >&2; exit 1; }
chromium=$(command -v chromium) || { echo "chromium is not installed (Debian package chromium)" >&2; exit 1; }

modules=$root/build/web-tests
if [[ ! -d $modules/node_modules/puppeteer-core ]] || ! cmp -s "$here/package-lock.json" "$modules/package-lock.json"; then
  mkdir -p "$modules"
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  # No install scripts: puppeteer-core brings no browser, and none is fetched.
  (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

NODE_PATH=$modules/node_modules exec node "$here/web_tests.js" "$site" "$sim" "$chromium"
