# Shared part of the MinGW-w64 cross toolchains; included by the per-architecture
# files after they set ZEL_MINGW_TRIPLE (x86_64-w64-mingw32 or i686-w64-mingw32)
# and ZEL_WINE_LOADER_NAMES (the Wine loader that runs that architecture).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# The -posix compilers: their libstdc++ has std::thread and std::mutex, which the
# engine's I/O thread and the externals' locks need.
set(CMAKE_C_COMPILER   ${ZEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${ZEL_MINGW_TRIPLE}-windres)

# Search the target's sysroot only, so nothing from the Linux /usr/include or
# /usr/lib leaks into a Windows binary; programs (objdump, wine) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 is the oldest system the externals support; Boost.Asio picks its
# Winsock code paths from this value.
set(CMAKE_C_FLAGS_INIT   "-D_WIN32_WINNT=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601")

# Test programs run under Wine. The wrapper gives each network namespace its own
# Wine prefix (Wine's server opens the sockets, so it must live in the namespace
# of the test) and finds the MinGW runtime DLLs that test programs use; the
# deliverables themselves carry their runtime statically.
# Debian keeps the real loaders in /usr/lib/wine; its /usr/bin/wine is a script
# that may pick the other architecture, so look there first.
find_program(ZEL_WINE_LOADER NAMES ${ZEL_WINE_LOADER_NAMES}
             PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(ZEL_WINE_LOADER NAMES ${ZEL_WINE_LOADER_NAMES})
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _zel_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
get_filename_component(_zel_runtime_dir "${_zel_libstdcxx}" DIRECTORY)
if(ZEL_WINE_LOADER)
  get_filename_component(_zel_here "${CMAKE_CURRENT_LIST_DIR}" REALPATH)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      "${_zel_here}/../../scripts/wine-run.sh;--dll-path;${_zel_runtime_dir};--dll-path;/usr/${ZEL_MINGW_TRIPLE}/lib;${ZEL_WINE_LOADER}")
endif()

# Discover the test cases when ctest runs, not at build time: the build then
# starts no Wine process (whose server would stay in the build's namespace).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
