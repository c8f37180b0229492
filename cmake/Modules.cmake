# mixstage_precompile(TARGET HEADER): the target's files are compiled with HEADER precompiled, when
# MIXSTAGE_PCH is on.
function(mixstage_precompile target header)
  if(MIXSTAGE_PCH)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/${header})
  endif()
endfunction()

# mixstage_platform_sources(LIST): keeps the sources of this build's platform. Files in a web/ folder
# are the browser's forms of the desktop's files listed in MIXSTAGE_DESKTOP_ONLY_SOURCES (cmake/Web.cmake).
function(mixstage_platform_sources var)
  set(_kept)
  foreach(file IN LISTS ${var})
    file(RELATIVE_PATH _relative ${CMAKE_SOURCE_DIR} ${file})
    if(EMSCRIPTEN AND _relative IN_LIST MIXSTAGE_DESKTOP_ONLY_SOURCES)
      continue()
    endif()
    if(NOT EMSCRIPTEN AND _relative MATCHES "/web/")
      continue()
    endif()
    list(APPEND _kept ${file})
  endforeach()
  set(${var} ${_kept} PARENT_SCOPE)
endfunction()

# mixstage_module(NAME DIRS DEPS...): a static library of every .cpp below the folders DIRS (an interface library
# while the folder has none yet). Headers are included from src/, as "engine/core/Node.h".
function(mixstage_module name dirs)
  set(_sources)
  foreach(dir IN LISTS dirs)
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND _sources ${_found})
  endforeach()
  mixstage_platform_sources(_sources)
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
    mixstage_precompile(${name} Precompiled.h)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# mixstage_test(NAME DIR DEPS...): one GoogleTest program of every .cpp below DIR.
# A program named in MIXSTAGE_SKIPPED_TESTS is not made.
function(mixstage_test name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _sources OR name IN_LIST MIXSTAGE_SKIPPED_TESTS)
    return()
  endif()
  # Each program checks that its tests leave nothing in the temporary folder.
  add_executable(${name} ${_sources} ${CMAKE_SOURCE_DIR}/tests/support/TemporaryFolderCheck.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  mixstage_precompile(${name} PrecompiledTest.h)
  mixstage_test_optimisation(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # MIXSTAGE_TEST_PREFIX_<name>, when set, goes in front of each case's name (a program that runs
  # another's cases again over other code).
  set(_prefix)
  if(DEFINED MIXSTAGE_TEST_PREFIX_${name})
    set(_prefix TEST_PREFIX "${MIXSTAGE_TEST_PREFIX_${name}}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${_prefix})
  mixstage_test_environment(${name})
endfunction()

# mixstage_test_labels(NAME LABEL REGEX [LABEL REGEX ...]): LABEL on every test of the program NAME
# whose name matches REGEX (a test may get several), so that a run chooses tests with ctest -L / -LE.
# The tests are only known once discovered, so the labels are set by a file ctest reads afterwards.
function(mixstage_test_labels name)
  if(NOT TARGET ${name})
    return()
  endif()
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  set(_script "foreach(_test IN LISTS ${name}_TESTS)\n  set(_labels)\n")
  set(_rest ${ARGN})
  while(_rest)
    list(POP_FRONT _rest _label _regex)
    string(APPEND _script "  if(_test MATCHES [=[${_regex}]=])\n    list(APPEND _labels ${_label})\n  endif()\n")
  endwhile()
  string(APPEND _script "  if(_labels)\n    set_tests_properties(\"\${_test}\" PROPERTIES LABELS \"\${_labels}\")\n  endif()\nendforeach()\n")
  file(WRITE ${_file} "${_script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
endfunction()

# mixstage_test_optimisation(NAME): the test programs' own files do little at run time (the code
# under test is built as its build type says) and compile far faster at -O0, in every build.
function(mixstage_test_optimisation name)
  target_compile_options(${name} PRIVATE -O0)
endfunction()

# mixstage_test_environment(NAME): the environment of every test discovered in the program NAME,
# SDL's dummy drivers. (Properties handed to gtest_discover_tests keep only the first value of a
# list, so a file ctest reads after the discovery's own sets them.)
function(mixstage_test_environment name)
  set(_env "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${_file} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${_env}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
endfunction()
