# One macOS slice, cross-built on Linux: Zig 0.11's clang compiles (with its
# macOS libc headers and libc++ headers), LLVM's ld64.lld links against the
# libSystem stub that Zig ships, and libc++/libc++abi come from
# build/tools/libcxx/<target>/ (scripts/build-macos-libcxx.sh), built for the
# same deployment target. The preset macos-sdk configures one build per slice
# and joins them (cmake/ZelMacosUniversal.cmake).
#
#   ZEL_MACOS_TARGET  x86_64-macos.10.11 (default) or aarch64-macos.11.0
#   ZEL_TOOLS_DIR     where scripts/setup.sh put the tools (default build/tools)
set(CMAKE_SYSTEM_NAME Darwin)
set(ZEL_MACOS_TARGET "x86_64-macos.10.11" CACHE STRING "Zig target of this macOS slice")
get_filename_component(_zel_default_tools "${CMAKE_CURRENT_LIST_DIR}/../../build/tools" ABSOLUTE)
set(ZEL_TOOLS_DIR "${_zel_default_tools}" CACHE PATH "Folder holding zig/ and libcxx/")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEL_MACOS_TARGET ZEL_TOOLS_DIR)

string(REGEX MATCH "^([a-z0-9_]+)-macos\\.([0-9]+)\\.([0-9]+)$" _zel_match "${ZEL_MACOS_TARGET}")
if(NOT _zel_match)
  message(FATAL_ERROR "ZEL_MACOS_TARGET \"${ZEL_MACOS_TARGET}\" is not <arch>-macos.<major>.<minor>")
endif()
set(_zel_zig_arch "${CMAKE_MATCH_1}")
set(ZEL_MACOS_MIN_OS "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
if(_zel_zig_arch STREQUAL "aarch64")
  set(CMAKE_SYSTEM_PROCESSOR arm64)
else()
  set(CMAKE_SYSTEM_PROCESSOR "${_zel_zig_arch}")
endif()
set(ZEL_MACOS_ARCH "${CMAKE_SYSTEM_PROCESSOR}")

set(_zel_zig "${ZEL_TOOLS_DIR}/zig/zig")
set(ZEL_MACOS_LIBCXX "${ZEL_TOOLS_DIR}/libcxx/${ZEL_MACOS_TARGET}/libc++.a")
set(ZEL_MACOS_LIBSYSTEM "${ZEL_TOOLS_DIR}/zig/lib/libc/darwin/libSystem.11.tbd")
foreach(_zel_file "${_zel_zig}" "${ZEL_MACOS_LIBCXX}" "${ZEL_MACOS_LIBSYSTEM}")
  if(NOT EXISTS "${_zel_file}")
    message(FATAL_ERROR "${_zel_file} is missing: run scripts/setup.sh (it installs the macOS toolchain)")
  endif()
endforeach()
find_program(ZEL_LD64 NAMES ld64.lld-14 ld64.lld REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
set(CMAKE_LINKER "${ZEL_LD64}" CACHE FILEPATH "Mach-O linker" FORCE)

# CMake takes one program as the compiler: small scripts run "zig cc" and
# "zig c++" with Zig's caches inside the tools folder.
set(_zel_bin "${ZEL_TOOLS_DIR}/bin")
foreach(_zel_lang cc c++)
  set(_zel_wrapper "${_zel_bin}/zig-${_zel_lang}")
  if(NOT EXISTS "${_zel_wrapper}")
    # The slices configure side by side: each writes its own file and renames
    # it into place, and the last rename wins with the same contents.
    set(_zel_tmp "${_zel_wrapper}.${ZEL_MACOS_TARGET}.tmp")
    file(WRITE "${_zel_tmp}"
      "#!/bin/sh\n"
      "export ZIG_GLOBAL_CACHE_DIR=\"${ZEL_TOOLS_DIR}/zig-cache\" ZIG_LOCAL_CACHE_DIR=\"${ZEL_TOOLS_DIR}/zig-cache\"\n"
      "exec \"${_zel_zig}\" ${_zel_lang} \"$@\"\n")
    file(CHMOD "${_zel_tmp}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(RENAME "${_zel_tmp}" "${_zel_wrapper}")
  endif()
endforeach()
set(CMAKE_C_COMPILER "${_zel_bin}/zig-cc")
set(CMAKE_CXX_COMPILER "${_zel_bin}/zig-c++")

# Zig has libc headers from macOS 11 on only. They come after everything else,
# and -target keeps the deployment target, so the headers' availability marks
# hold for it: -Werror=unguarded-availability refuses any call that the
# deployment target lacks. aligned new/delete come from our static libc++abi.
set(_zel_headers_major 11)
set(_zel_flags "-target ${ZEL_MACOS_TARGET}")
foreach(_zel_dir "${_zel_zig_arch}-macos.${_zel_headers_major}-none" "any-macos.${_zel_headers_major}-any" "any-macos-any")
  string(APPEND _zel_flags " -idirafter ${ZEL_TOOLS_DIR}/zig/lib/libc/include/${_zel_dir}")
endforeach()
string(APPEND _zel_flags " -Werror=unguarded-availability -faligned-allocation")
set(CMAKE_C_FLAGS_INIT "${_zel_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_zel_flags}")

# No program links for a slice; checks compile only. Nothing of the build
# machine is found in place of the target's.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_OSX_ARCHITECTURES "" CACHE STRING "" FORCE)
set(CMAKE_OSX_DEPLOYMENT_TARGET "" CACHE STRING "" FORCE)
set(CMAKE_OSX_SYSROOT "" CACHE STRING "" FORCE)

# Darwin's platform file sets the module link rule after the toolchain file
# runs; ours comes through the override file, read after it.
set(CMAKE_USER_MAKE_RULES_OVERRIDE_CXX "${CMAKE_CURRENT_LIST_DIR}/macos-zig-rules.cmake")
set(CMAKE_USER_MAKE_RULES_OVERRIDE_C "${CMAKE_CURRENT_LIST_DIR}/macos-zig-rules.cmake")
set(ZEL_MACOS_DIRECT_LINK ON)
# CMake learns the pointer size from a linked test program, which a slice
# cannot make here; both slices are 64-bit.
set(CMAKE_SIZEOF_VOID_P 8)
