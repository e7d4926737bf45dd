# The preset macos-sdk: each macOS slice is a cross build of its own
# (cmake/toolchains/macos-zig.cmake) in slices/<arch>/, and the bundles of
# both are joined into universal ones in externals/: the x86_64 slice for
# macOS 10.11 and later, the arm64 slice for 11.0 and later (ad-hoc signed).
include(ExternalProject)
set(ZEL_MACOS_SLICES "x86_64-macos.10.11;aarch64-macos.11.0" CACHE STRING "Zig targets of the slices")
get_filename_component(_zel_tools "${CMAKE_SOURCE_DIR}/build/tools" ABSOLUTE)
set(ZEL_TOOLS_DIR "${_zel_tools}" CACHE PATH "Folder holding zig/ and libcxx/ (scripts/setup.sh)")
# Every bundle is built against the max-sdk-base that Min-API pins: the Max
# SDK 8.0.3's ext_path.h declares its FSRef functions from Carbon's Files.h,
# which the cross build does not have; the later max-sdk-base dropped them.
set(MIN_API_DIR "" CACHE PATH "Cycling '74's Min-API, with the max-sdk-base it pins")
if(NOT MIN_API_DIR)
  message(FATAL_ERROR "ZEL_MACOS_UNIVERSAL builds against the SDK: set MIN_API_DIR")
endif()
get_filename_component(_zel_script "${CMAKE_SOURCE_DIR}/../shared/sdk/max-sdk-base-script/script" ABSOLUTE)
set(ZEL_MAX_SDK_SCRIPT_DIR "${_zel_script}" CACHE PATH
    "max-sdk-base's script/ folder (Info.plist.in and PkgInfo of a Max bundle)")
find_program(ZEL_LIPO NAMES llvm-lipo-14 llvm-lipo REQUIRED)
# A slice's own Ninja would otherwise run as many jobs as the machine has
# cores, whatever -j the outer build was given.
set(ZEL_MACOS_JOBS 4 CACHE STRING "Parallel jobs of each slice's build")

set(_zel_slice_dirs "")
set(_zel_slice_targets "")
foreach(slice IN LISTS ZEL_MACOS_SLICES)
  string(REGEX REPLACE "-.*" "" arch "${slice}")
  if(arch STREQUAL "aarch64")
    set(arch arm64)
  endif()
  set(dir "${CMAKE_BINARY_DIR}/slices/${arch}")
  ExternalProject_Add(slice_${arch}
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${dir}"
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS
      "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/macos-zig.cmake"
      "-DZEL_MACOS_TARGET=${slice}"
      "-DZEL_TOOLS_DIR=${ZEL_TOOLS_DIR}"
      "-DCMAKE_BUILD_TYPE=Release"
      "-DZEL_BUILD_TESTS=OFF"
      "-DZEL_BUILD_BENCHMARKS=OFF"
      "-DMIN_API_DIR=${MIN_API_DIR}"
      "-DZEL_MAX_SDK_SCRIPT_DIR=${ZEL_MAX_SDK_SCRIPT_DIR}"
    # What package/classes.txt ships for macOS, and a failure naming any it lacks.
    BUILD_COMMAND "${CMAKE_COMMAND}" --build <BINARY_DIR> --parallel ${ZEL_MACOS_JOBS} --target deliverables
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
  list(APPEND _zel_slice_dirs "${dir}/externals")
  list(APPEND _zel_slice_targets slice_${arch})
endforeach()

add_custom_target(universal_bundles ALL
  COMMAND "${CMAKE_COMMAND}" "-DZEL_LIPO=${ZEL_LIPO}" "-DSLICE_DIRS=${_zel_slice_dirs}"
          "-DOUT_DIR=${CMAKE_BINARY_DIR}/externals" -P "${CMAKE_SOURCE_DIR}/cmake/ZelMacosJoin.cmake"
  DEPENDS ${_zel_slice_targets}
  COMMENT "Joining the macOS slices into universal bundles"
  VERBATIM)
