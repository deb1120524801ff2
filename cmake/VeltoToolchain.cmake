# Compiler, linker and cache settings shared by every target.

# ccache: hits across clones at different paths need the base dir and no
# hashed working directory; the precompiled header needs the sloppiness flags.
find_program(VELTO_CCACHE ccache)
if(VELTO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      /usr/bin/env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${VELTO_CCACHE})
endif()

# ccache can only reuse Clang's precompiled header when it carries no time stamp.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# lld links several times faster than the default linker.
find_program(VELTO_LLD ld.lld)
if(VELTO_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Open CASCADE's config adds definitions only in RelWithDebInfo; state what we
# rely on for every build type. QT_NO_KEYWORDS because oneTBB has a member
# called `emit`.
add_compile_definitions(QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)

set(VELTO_WARNING_FLAGS -Wall -Wextra -Winvalid-pch)
if(VELTO_WERROR)
  list(APPEND VELTO_WARNING_FLAGS -Werror)
endif()

if(VELTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # No -O1 here: the suite's time goes to Open CASCADE and the sanitizer
  # runtime, not our code, so -O1 ran the tests no faster while compiling
  # test sources about 1.7 times slower.
endif()

# Keep debug information small: it is what the linker and ccache move around.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-g1)
endif()
