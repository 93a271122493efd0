#!/usr/bin/env bash
# The web page's benchmark, run by hand: builds the page (tools/build-web) and runs
# bench/web/run_web_benchmark.js against the floor page in headless chromium and firefox-esr.
#   bench/web/run_web_benchmark.sh [ROUNDS] [SECONDS]     (default 3 rounds of 10 s)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
tools/build-web >/dev/null
# shellcheck source=tools/lib/web_node_modules.sh
source tools/lib/web_node_modules.sh
modules=$(web_node_modules "$root")
NODE_PATH=$modules exec node bench/web/run_web_benchmark.js build/web/site "$(command -v chromium)" "$(command -v firefox-esr)" "$@"
