# Third-party packages, all from Debian 12.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg Test)

# No version argument: the package's version file only accepts an exact match.
find_package(OpenCASCADE REQUIRED CONFIG
  COMPONENTS FoundationClasses ModelingData ModelingAlgorithms Visualization
             ApplicationFramework DataExchange)
if(OpenCASCADE_VERSION VERSION_LESS 7.6 OR OpenCASCADE_VERSION VERSION_GREATER_EQUAL 7.7)
  message(FATAL_ERROR "Open CASCADE 7.6 is required, found ${OpenCASCADE_VERSION}")
endif()

# The imported TK* targets carry no include directory; one interface target
# gives it to every user, as SYSTEM so its warnings stay out of ours.
add_library(velto_occt INTERFACE)
target_include_directories(velto_occt SYSTEM INTERFACE ${OpenCASCADE_INCLUDE_DIR})
target_link_libraries(velto_occt INTERFACE
  TKernel TKMath TKG2d TKG3d TKGeomBase TKGeomAlgo TKBRep TKTopAlgo TKPrim
  TKBO TKFillet TKOffset TKShHealing TKMesh TKHLR
  TKLCAF TKCAF TKXCAF
  TKXSBase TKSTEPBase TKSTEPAttr TKSTEP209 TKSTEP TKXDESTEP)

# The 3D view's toolkits, only for the folders that present or render.
add_library(velto_occt_visualization INTERFACE)
target_link_libraries(velto_occt_visualization INTERFACE velto_occt TKService TKV3d TKOpenGl)

find_package(PkgConfig REQUIRED)
pkg_check_modules(DXFLIB REQUIRED IMPORTED_TARGET dxflib)
# The desktop keyring (Secret Service) that keeps the assistant's API key.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

if(VELTO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELTO_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
