# Windows x64 cross build with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix);
# test programs run under 64-bit Wine (wine64).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(ZEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(ZEL_WINE_LOADER_NAMES wine64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
