# Windows 32-bit cross build with Debian's MinGW-w64 (g++-mingw-w64-i686-posix);
# test programs run under 32-bit Wine (wine32:i386, loader "wine").
set(CMAKE_SYSTEM_PROCESSOR X86)
set(ZEL_MINGW_TRIPLE i686-w64-mingw32)
set(ZEL_WINE_LOADER_NAMES wine)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
