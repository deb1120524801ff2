# Helpers that keep adding a library, a test or a benchmark to a few lines.

# One precompiled header of the heavy Qt and Open CASCADE headers, built once
# and reused by every library target: on two cores this dominates build time.
add_library(velto_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(velto_pch PUBLIC Qt6::Core velto_occt)
target_compile_options(velto_pch PRIVATE ${VELTO_WARNING_FLAGS})
target_precompile_headers(velto_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch.h)

# Test code has its own with GoogleTest added, whose headers otherwise cost
# each test source about a third of its compile time.
if(VELTO_BUILD_TESTS)
  add_library(velto_test_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  target_link_libraries(velto_test_pch PUBLIC Qt6::Core velto_occt GTest::gtest)
  target_compile_options(velto_test_pch PRIVATE ${VELTO_WARNING_FLAGS})
  target_precompile_headers(velto_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch.h <gtest/gtest.h>)
endif()

# The source root, the build tree and its CMake as a generated translation unit
# (see tests/support/BuildPaths.h).
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/SourceDir.cpp
  CONTENT "namespace velto::build {
const char* sourceDir() { return \"${PROJECT_SOURCE_DIR}\"; }
const char* binaryDir() { return \"${CMAKE_BINARY_DIR}\"; }
const char* cmakeCommand() { return \"${CMAKE_COMMAND}\"; }
}\n")
add_library(velto_source_dir STATIC ${CMAKE_BINARY_DIR}/generated/SourceDir.cpp)

# velto_use_common(<target> [TEST]): warnings, precompiled header and moc.
# TEST marks code built with GoogleTest (test programs and their support),
# which takes the precompiled header with GoogleTest.
function(velto_use_common target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${VELTO_WARNING_FLAGS})
  if(ARG_TEST)
    # GCC reads GoogleTest's EXPECT macros under a bare `if` as a dangling
    # else; without this an optimised GCC build of the tests stops on them.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-dangling-else)
    endif()
    target_precompile_headers(${target} REUSE_FROM velto_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM velto_pch)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# Without SOURCES, every .cpp file of the calling folder and its sub-folders
# (a big folder groups its files by concern): adding a file then needs no
# CMake change (and parallel work no merge of source lists).
macro(velto_default_sources var)
  if(NOT ${var})
    file(GLOB_RECURSE ${var} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
endmacro()

# velto_add_library(<folder> [SOURCES ...] [DEPS ...])
# Builds the library target velto_<folder>; its headers are included as
# "<folder>/Header.h" from the source root.
function(velto_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  velto_default_sources(ARG_SOURCES)
  add_library(velto_${name} STATIC ${ARG_SOURCES})
  target_include_directories(velto_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(velto_${name} PUBLIC ${ARG_DEPS})
  velto_use_common(velto_${name})
endfunction()

# velto_add_test(<name> [SOURCES ...] [DEPS ...] [GUI] [XVFB] [COST seconds])
# A GoogleTest executable with the shared test main, registered with CTest as
# one test that runs every case in one process: starting Qt, Open CASCADE and
# the sanitizers costs about a second, paid once per program instead of once
# per case, and real files are read once per program (RealStepFiles.h). Only
# failing cases are printed; each case's time goes to
# <build>/test-results/<name>.json. One case on its own:
#   <build>/tests/<folder>/<name> --gtest_filter='Suite.Case'
# XVFB runs the program on a virtual X server of its own: the 3D view's
# OpenGL driver needs X (Mesa renders it in software). By hand:
#   xvfb-run -a <build>/tests/<folder>/<name>
# COST, about the seconds the program takes, makes CTest start it early: a
# fresh tree has no record of past times, and on two cores the longest
# program, started last, ran alone for minutes.
function(velto_add_test name)
  cmake_parse_arguments(ARG "GUI;XVFB" "COST" "SOURCES;DEPS" ${ARGN})
  velto_default_sources(ARG_SOURCES)
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE velto_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE velto_test_main)
  endif()
  target_link_libraries(${name} PRIVATE velto_testsupport ${ARG_DEPS})
  velto_use_common(${name} TEST)
  # Tests run from the source root so that ../shared/testdata resolves as it
  # does for a developer.
  set(launcher)
  set(platform offscreen)
  if(ARG_XVFB)
    find_program(VELTO_XVFB_RUN xvfb-run REQUIRED)
    # xvfb-run -a alone lets two runs that start together pick the same
    # display, and the loser then fails on the winner's authority; a display
    # number of this build tree's own keeps parallel builds on one machine
    # apart. -a after it still moves past a display left taken, by a run that
    # was killed, to the next free one.
    string(MD5 tree_hash "${CMAKE_BINARY_DIR}/${name}")
    string(SUBSTRING "${tree_hash}" 0 4 tree_hash)
    math(EXPR display "0x${tree_hash} % 20000 + 1000")
    set(launcher ${VELTO_XVFB_RUN} -n ${display} -a -s "-screen 0 1280x1024x24")
    # Widgets that hand their native window to the 3D view need real X11
    # windows, which only the xcb platform gives.
    set(platform xcb)
  endif()
  add_test(NAME ${name}
    COMMAND ${launcher} $<TARGET_FILE:${name}> --gtest_brief=1
            --gtest_output=json:${CMAKE_BINARY_DIR}/test-results/${name}.json
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  # The test main stops a case that runs past its own limit and names it;
  # the program as a whole may take as long as CI allows.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 5400)
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# velto_add_benchmark(<name> SOURCES ... [DEPS ...])
function(velto_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # The test support library exists only in builds with tests.
  target_link_libraries(${name} PRIVATE benchmark::benchmark $<TARGET_NAME_IF_EXISTS:velto_testsupport> ${ARG_DEPS})
  velto_use_common(${name})
endfunction()
