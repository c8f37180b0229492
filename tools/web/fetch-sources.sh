#!/usr/bin/env bash
# Fetches the Debian source packages the browser build compiles (SDL2 and the libraries it draws,
# writes and reads with) into $1/src. apt is given a private sources list, lists folder and cache
# folder under the cache, so the machine's own apt configuration and state are never changed. Each
# package is fetched once.
set -euo pipefail
cache="$1"
shift
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"

# The same mirror and suite the machine installs its binary packages from.
uris=http://deb.debian.org/debian
suite=bookworm
if [ -r /etc/apt/sources.list.d/debian.sources ]; then
  found=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  [ -n "$found" ] && uris="$found"
  found=$(awk '/^Suites:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  [ -n "$found" ] && suite="$found"
fi
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uris $suite main" > "$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o Debug::NoLocking=1 -o APT::Sandbox::User=root -qq)

updated=no
for pkg in "$@"; do
  if compgen -G "$cache/src/$pkg-[0-9]*/" > /dev/null; then continue; fi
  if [ "$updated" = no ]; then
    apt-get "${apt_opts[@]}" update
    updated=yes
  fi
  echo "web deps: fetching the source of $pkg"
  (cd "$cache/src" && apt-get "${apt_opts[@]}" source "$pkg" > /dev/null)
done
