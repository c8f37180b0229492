#!/usr/bin/env bash
# The browser tests: serves the web build (build/web) on a free port of 127.0.0.1 and runs every
# *.test.js here with node's test runner, each driving Debian's headless Chromium.
# Usage: run.sh WEB_DIR. Skips (77) when there is no web build, unless CI asks for the browser tests
# (CI=true): there a missing build fails.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
web_dir="${1:-$here/../../build/web}"
skip() {
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL: $1 (CI runs the browser tests: make web first)"
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}
[ -f "$web_dir/index.html" ] && [ -f "$web_dir/files.json" ] || skip "no web build in $web_dir (make web builds it)"
command -v chromium > /dev/null || skip "Debian's chromium is not installed (tools/bootstrap-web.sh installs it)"
[ -d "$here/node_modules/puppeteer-core" ] || skip "puppeteer-core is not installed in tests/web (tools/bootstrap-web.sh installs it)"

log=$(mktemp)
MIXSTAGE_SERVE_QUIET=1 python3 "$here/../../tools/web/serve.py" --port 0 --root "$web_dir" > "$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$log"' EXIT
url=""
for _ in $(seq 100); do
  url=$(sed -n 's/^MixStage: serving .* at \(http:[^ ]*\)$/\1/p' "$log")
  [ -n "$url" ] && break
  kill -0 $server 2>/dev/null || { cat "$log"; echo "FAIL: the server did not start"; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "FAIL: the server did not say where it serves"; exit 1; }
cd "$here"
# One file at a time (node's runner would start them all at once): each drives a browser of its own,
# and two cores hold one well.
status=0
for file in ${MIXSTAGE_WEB_TESTS:-*.test.js}; do
  MIXSTAGE_WEB_URL="$url" MIXSTAGE_WEB_DIR="$web_dir" MIXSTAGE_CHROMIUM="$(command -v chromium)" node --test "$file" || status=1
done
exit $status
