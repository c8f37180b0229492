#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Idempotent: packages that
# are already installed are skipped, so a second run is quick and needs no network.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libpng-dev libdeflate-dev libvorbis-dev libogg-dev fonts-comfortaa fonts-dejavu-core fontconfig libfontconfig-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libcli11-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libdbus-1-dev dbus-daemon dbus-bin
  xvfb xdotool x11-utils sox
  # Bench only: the peers the mixer and the picture decoding are measured against, and the sound
  # server, recorder and load of the dropout bench.
  libsdl2-mixer-dev libopenal-dev pulseaudio pulseaudio-utils stress-ng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
