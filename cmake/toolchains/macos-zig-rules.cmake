# The link of a macOS bundle with ld64.lld, read after CMake's Darwin platform
# file (cmake/toolchains/macos-zig.cmake). Nothing is looked up at load but
# what the target names with -U (the Max API, cmake/ZelMaxSdk.cmake); the
# rest must resolve now, in our static libc++ or in the libSystem stub, whose
# install name /usr/lib/libSystem.B.dylib is the only library the bundle
# loads. ZEL_MACOS_LINK_SDK is the SDK version recorded in the load command.
set(CMAKE_SHARED_MODULE_CREATE_C_FLAGS "")
set(CMAKE_SHARED_MODULE_CREATE_CXX_FLAGS "")
set(_zel_sign "")
if(ZEL_MACOS_ARCH STREQUAL "arm64")
  # Apple silicon runs only signed code; an ad-hoc signature is enough for a
  # bundle that Max loads.
  set(_zel_sign "-adhoc_codesign")
endif()
# The same objects give the same bundle wherever and whenever they are linked:
# ld64.lld 14 hashes the file into LC_UUID in as many chunks as it has threads
# (so one thread, whatever the machine's cores), writes each object's time into
# the debug map unless ZERO_AR_DATE is set, and each object's path, which
# -oso_prefix makes relative to the tree (scripts/release.sh runs dsymutil
# there).
set(CMAKE_CXX_CREATE_SHARED_MODULE
    "\"${CMAKE_COMMAND}\" -E env ZERO_AR_DATE=1 <CMAKE_LINKER> --threads=1 -oso_prefix \"${CMAKE_SOURCE_DIR}/\" -arch ${ZEL_MACOS_ARCH} -platform_version macos ${ZEL_MACOS_MIN_OS} 11.0 -bundle -dead_strip ${_zel_sign} <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> \"${ZEL_MACOS_LIBCXX}\" \"${ZEL_MACOS_LIBSYSTEM}\"")
set(CMAKE_C_CREATE_SHARED_MODULE "${CMAKE_CXX_CREATE_SHARED_MODULE}")
