#!/usr/bin/env bash
# Installs what the browser build and its tests need beyond tools/bootstrap.sh: Debian's emscripten
# (with its node), Chromium for the tests, dpkg-dev and tcl to unpack and prepare Debian's source
# packages, and the tests' driver from npm (tests/web/package-lock.json). Idempotent and quick when
# everything is there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

packages=(emscripten chromium dpkg-dev tcl gzip python3 npm)
missing=()
for p in "${packages[@]}"; do
  # A node from outside Debian (nodesource's) brings its own npm; Debian's is not needed then.
  if [ "$p" = npm ] && command -v npm > /dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap-web: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' driver, exactly as locked (it drives the system's Chromium; it downloads none).
tests="$here/../tests/web"
if [ ! -d "$tests/node_modules/puppeteer-core" ] || [ "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]; then
  echo "bootstrap-web: installing the browser tests' driver from npm"
  (cd "$tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
