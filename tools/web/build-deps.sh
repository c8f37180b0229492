#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_ttf with FreeType, SDL2_image with libpng
# and zlib, libdeflate, SQLite, libogg and libvorbis) from Debian's source packages with emscripten,
# into a cache outside the clone: $MIXSTAGE_WEB_CACHE, else ~/.cache/mixstage-web. Each library is
# built once (a stamp names its source and flags); a second run only checks the stamps.
#
# Everything is single-threaded (no -pthread): the page must run from a plain http:// address on the
# local network, where browsers refuse the shared memory that threads need.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${MIXSTAGE_WEB_CACHE:-$HOME/.cache/mixstage-web}"
jobs="${JOBS:-3}"
prefix="$cache/prefix"
# emscripten runs its JavaScript tools with node; a node from outside Debian does not look in
# Debian's module folder, where the acorn parser they need is installed.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export prefix jobs
mkdir -p "$prefix/lib" "$prefix/include" "$cache/build" "$cache/stamps"

packages=(libsdl2 libsdl2-ttf freetype libdeflate sqlite3 libsdl2-image libpng1.6 zlib libogg libvorbis)
bash "$here/fetch-sources.sh" "$cache" "${packages[@]}"

# Flags every library is compiled with; part of each stamp, so a change rebuilds them all.
export CFLAGS="-O2"
flags_id="v1 $CFLAGS $(emcc --version | head -1)"

src_of() { compgen -G "$cache/src/$1-[0-9]*/" | head -1 | sed 's:/$::'; }

# Runs the build function of one library unless its stamp matches.
build() {
  local name="$1" fn="$2" src
  src="$(src_of "$name")"
  local stamp="$cache/stamps/$name" want="$(basename "$src") $flags_id"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then return 0; fi
  echo "web deps: building $(basename "$src")"
  local started=$SECONDS
  rm -rf "$cache/build/$name"
  mkdir -p "$cache/build/$name"
  # A function's failing command must stop it; `set -e` does not hold inside a tested subshell.
  (cd "$cache/build/$name" && bash -ec "$(declare -f cmake_lib "$fn"); $fn \"\$1\"" _ "$src") \
    > "$cache/build/$name.log" 2>&1 || {
    echo "web deps: building $name failed; the last lines of $cache/build/$name.log:" >&2
    tail -30 "$cache/build/$name.log" >&2
    exit 1
  }
  echo "$want" > "$stamp"
  echo "web deps: $name built in $((SECONDS - started)) s"
}

cmake_lib() {
  local src="$1"
  shift
  emcmake cmake -S "$src" -B . -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build . -j "$jobs"
  cmake --install .
}

# Debian's zlib source drops files its CMake list names; the library is a handful of C files.
build_zlib() {
  local src="$1" objs=()
  cp "$src/zconf.h.in" zconf.h
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc $CFLAGS -DHAVE_UNISTD_H -I. -c "$src/$c.c" -o "$c.o"
    objs+=("$c.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" zconf.h "$prefix/include/"
}
build_libpng() {
  cmake_lib "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}
# FreeType reads compressed fonts with the zlib above (its own copy would clash with it at link time).
# Its configure step finds no unistd.h or fcntl.h under emscripten's headers and writes them
# off in its generated configuration, which its Unix file reader cannot do without.
build_freetype() {
  local src="$1"
  emcmake cmake -S "$src" -B . -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  sed -i -e 's/^#undef HAVE_UNISTD_H/#define HAVE_UNISTD_H 1/' -e 's/^#undef HAVE_FCNTL_H/#define HAVE_FCNTL_H 1/' \
    include/freetype/config/ftconfig.h
  cmake --build . -j "$jobs"
  cmake --install .
}
build_sdl2() {
  cmake_lib "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}
build_sdl2_ttf() {
  cmake_lib "$1" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype" \
    -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
}
build_sdl2_image() {
  local off=()
  for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do off+=("-DSDL2IMAGE_$f=OFF"); done
  cmake_lib "$1" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON "${off[@]}" \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DPNG_PNG_INCLUDE_DIR="$prefix/include" \
    -DPNG_LIBRARY="$prefix/lib/libpng.a" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}
# libogg's and libvorbis's CMake checks find no 16-bit type under emscripten; each library is a
# handful of C files, compiled here with the one generated header written out.
build_libogg() {
  local src="$1"
  mkdir -p ogg
  cat > ogg/config_types.h <<'TYPES'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
TYPES
  emcc $CFLAGS -I. -I"$src/include" -c "$src/src/bitwise.c" -o bitwise.o
  emcc $CFLAGS -I. -I"$src/include" -c "$src/src/framing.c" -o framing.o
  emar rcs "$prefix/lib/libogg.a" bitwise.o framing.o
  mkdir -p "$prefix/include/ogg"
  cp "$src/include/ogg/ogg.h" "$src/include/ogg/os_types.h" ogg/config_types.h "$prefix/include/ogg/"
}
build_libvorbis() {
  local src="$1" objs=()
  for c in analysis bitrate block codebook envelope floor0 floor1 info lookup lpc lsp mapping0 mdct psy \
           registry res0 sharedbook smallft synthesis window; do
    emcc $CFLAGS -I"$prefix/include" -I"$src/include" -I"$src/lib" -c "$src/lib/$c.c" -o "$c.o"
    objs+=("$c.o")
  done
  emar rcs "$prefix/lib/libvorbis.a" "${objs[@]}"
  emcc $CFLAGS -I"$prefix/include" -I"$src/include" -I"$src/lib" -c "$src/lib/vorbisfile.c" -o vorbisfile.o
  emar rcs "$prefix/lib/libvorbisfile.a" vorbisfile.o
  mkdir -p "$prefix/include/vorbis"
  cp "$src"/include/vorbis/*.h "$prefix/include/vorbis/"
}
# libdeflate 1.14 builds with a plain Makefile; its library is a handful of C files.
build_libdeflate() {
  local src="$1" objs=()
  for c in "$src"/lib/*.c "$src"/lib/x86/*.c "$src"/lib/arm/*.c; do
    [ -f "$c" ] || continue
    emcc $CFLAGS -I"$src" -c "$c" -o "$(basename "$(dirname "$c")")_$(basename "$c" .c).o"
    objs+=("$(basename "$(dirname "$c")")_$(basename "$c" .c).o")
  done
  emar rcs "$prefix/lib/libdeflate.a" "${objs[@]}"
  cp "$src/libdeflate.h" "$prefix/include/"
}
# SQLite's single-file form is generated from its sources on this machine, then compiled for the browser.
build_sqlite3() {
  local src="$1"
  "$src/configure" --disable-tcl > /dev/null
  make -j "$jobs" sqlite3.c sqlite3.h
  emcc $CFLAGS -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -c sqlite3.c -o sqlite3.o
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h "$prefix/include/"
}

build zlib build_zlib
build libpng1.6 build_libpng
build freetype build_freetype
build libsdl2 build_sdl2
build libsdl2-ttf build_sdl2_ttf
build libsdl2-image build_sdl2_image
build libogg build_libogg
build libvorbis build_libvorbis
build libdeflate build_libdeflate
build sqlite3 build_sqlite3
echo "web deps: ready in $prefix"
