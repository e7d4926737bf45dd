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
set(CMAKE_CXX_CREATE_SHARED_MODULE
    "<CMAKE_LINKER> -arch ${ZEL_MACOS_ARCH} -platform_version macos ${ZEL_MACOS_MIN_OS} 11.0 -bundle -dead_strip ${_zel_sign} <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> \"${ZEL_MACOS_LIBCXX}\" \"${ZEL_MACOS_LIBSYSTEM}\"")
set(CMAKE_C_CREATE_SHARED_MODULE "${CMAKE_CXX_CREATE_SHARED_MODULE}")
