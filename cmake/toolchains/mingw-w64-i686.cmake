# Windows 32-bit cross build with Debian's MinGW-w64 (g++-mingw-w64-i686-posix);
# test programs run under 32-bit Wine (wine32:i386, loader "wine").
set(CMAKE_SYSTEM_PROCESSOR X86)
set(ZEL_MINGW_TRIPLE i686-w64-mingw32)
set(ZEL_WINE_LOADER_NAMES wine)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")

# Max's process has no libgcc DLL, and must not get one from our tests: where
# libgcc_s_dw2-1.dll is loaded, the startup code of every DLL hands its unwind
# tables to that DLL instead of the DLL's own static unwinder, and an exception
# thrown inside an external then finds no handler and aborts. So the 32-bit test
# programs and our MaxAPI.dll carry the GCC runtime statically too, as the
# externals do. (The price: on 32-bit an exception no longer crosses from
# MaxAPI.dll into a test program; scripts/test-windows.sh names the test that
# needs it.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

