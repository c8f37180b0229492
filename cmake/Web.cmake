# The browser build (emscripten, configured through the "web" preset). The libraries come from
# tools/web/build-deps.sh, built from Debian's sources into a cache outside the clone; here they become
# the same imported targets the desktop build finds on the system, so the module lists stay as they
# are. What the browser does not have (libcurl, D-Bus, fontconfig, threads) is an empty target: the
# platform's own files, chosen below, stand in for the code that used them.
set(MIXSTAGE_WEB_CACHE "$ENV{HOME}/.cache/mixstage-web" CACHE PATH "Where tools/web/build-deps.sh put the browser's libraries")
if(DEFINED ENV{MIXSTAGE_WEB_CACHE})
  set(MIXSTAGE_WEB_CACHE "$ENV{MIXSTAGE_WEB_CACHE}" CACHE PATH "" FORCE)
endif()
set(_web_prefix ${MIXSTAGE_WEB_CACHE}/prefix)
if(NOT EXISTS ${_web_prefix}/lib/libSDL2.a)
  message(FATAL_ERROR "No browser libraries in ${_web_prefix}: run tools/web/build-deps.sh (make web does)")
endif()

# The C++ library's gaps: <coroutine> (forwarded to <experimental/coroutine>). SDL2's headers go ahead
# of the old SDL headers emscripten adds on its own.
set(_web_includes ${CMAKE_SOURCE_DIR}/cmake/web/include ${_web_prefix}/include/SDL2 ${_web_prefix}/include)

function(mixstage_web_library name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${_web_prefix}/lib/${file}
                                           INTERFACE_INCLUDE_DIRECTORIES "${_web_includes}")
  if(ARGN)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
endfunction()
function(mixstage_web_none name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
endfunction()

mixstage_web_library(ZLIB::ZLIB libz.a)
mixstage_web_library(PNG::PNG libpng16.a ZLIB::ZLIB)
mixstage_web_library(web_freetype libfreetype.a ZLIB::ZLIB)
mixstage_web_library(SDL2::SDL2 libSDL2.a)
mixstage_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a SDL2::SDL2 web_freetype)
mixstage_web_library(SDL2_image::SDL2_image libSDL2_image.a SDL2::SDL2 PNG::PNG)
mixstage_web_library(SQLite::SQLite3 libsqlite3.a)
mixstage_web_library(PkgConfig::LIBDEFLATE libdeflate.a)
mixstage_web_library(web_ogg libogg.a)
mixstage_web_library(web_vorbis libvorbis.a web_ogg)
# Compressed clips decode with libvorbisfile, as on the desktop (there it is found with pkg-config).
mixstage_web_library(PkgConfig::VORBISFILE libvorbisfile.a web_vorbis)
mixstage_web_none(CURL::libcurl)
mixstage_web_none(PkgConfig::DBUS)
mixstage_web_none(PkgConfig::FONTCONFIG)
mixstage_web_none(Threads::Threads)
# Header-only libraries come from the system, as on the desktop.
find_path(MIXSTAGE_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
# Only the json folder: /usr/include itself holds the desktop's C library headers.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
file(CREATE_LINK ${MIXSTAGE_JSON_INCLUDE}/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/json-include)

# Every file sees the gap-fillers and SDL2's headers first. clang 14 finds the coroutine traits in
# std::experimental through the forwarding header and says it will stop doing so in LLVM 15: this
# emscripten is on 14, so the notice says nothing about this build.
include_directories(BEFORE SYSTEM ${_web_includes})
add_compile_options(-Wno-deprecated-experimental-coroutine)
# C++ exceptions are part of the engine's error paths (bad content, bad settings). Frame tasks hand
# control from one coroutine to the next with a tail call, which WebAssembly has as a feature of its
# own (every current browser runs it).
add_compile_options(-fexceptions -mtail-call)
add_link_options(-fexceptions -mtail-call)

# Sources that only the desktop has; each has a single-threaded or browser form in a web/ folder
# beside it, which the desktop build leaves out.
set(MIXSTAGE_DESKTOP_ONLY_SOURCES
  src/engine/core/BackgroundJob.cpp
  src/engine/core/ThreadsDesktop.cpp
  src/engine/core/WorkerPool.cpp
  src/engine/platform/PrefsWriter.cpp
  src/engine/platform/DeviceFacts.cpp
  src/engine/render/FontFind.cpp
  src/services/ads/AdNetworkThread.cpp
  src/services/http/HttpClient.cpp
  src/services/notifications/DesktopNotifications.cpp)

# The mesh layers' four-pixels-at-a-time loops are written with SSE2 intrinsics, which emscripten maps
# onto WebAssembly's 128-bit SIMD (every browser the page supports has it); without this they fall
# back to their plain loops.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/engine/render/MeshLayer.cpp PROPERTIES COMPILE_OPTIONS "-msimd128;-msse2"
                                                                                    SKIP_PRECOMPILE_HEADERS ON)
