# zel_reproducible(<target>): what the target compiles holds no path of the
# machine that built it, so that a release is the same bytes from any clone.
#
# The compiler writes paths into debug information (the compile directory, the
# file names of each line table) and, through __FILE__, into the code itself
# (Min-API's MIN_EXTERNAL passes it on). -ffile-prefix-map rewrites them all:
# the tree (and the build folder in it) becomes /src/zel.artnet, the tools of
# scripts/setup.sh (Zig's headers, which Zig finds by its own real path) become
# /src/zel.artnet/build/tools as scripts/build-macos-libcxx.sh names them in
# libc++, and each SDK folder becomes /src/sdk/<its name>. A debugger finds the
# sources again through its path substitution (gdb: set substitute-path).
#
# Only what ships gets it: the externals and the libraries linked into them.
# The test programs keep their real paths, which their failure lines print and
# some of them open.
set(ZEL_SOURCE_PREFIX "/src/zel.artnet")

# zel_prefix_map(<list var> <folder> <its name in the binaries>): the maps of
# the folder as CMake names it and of its real path.
macro(zel_prefix_map maps dir to)
  get_filename_component(_zel_real "${dir}" REALPATH)
  list(APPEND ${maps} "${dir}=${to}" "${_zel_real}=${to}")
endmacro()

function(zel_reproducible target)
  # GCC takes the last map that fits a path, Clang the longest: a folder that
  # may lie inside another comes after it.
  set(maps "")
  zel_prefix_map(maps "${PROJECT_SOURCE_DIR}" "${ZEL_SOURCE_PREFIX}")
  string(FIND "${CMAKE_BINARY_DIR}/" "${PROJECT_SOURCE_DIR}/" in_tree)
  if(NOT in_tree EQUAL 0)
    get_filename_component(name "${CMAKE_BINARY_DIR}" NAME)
    zel_prefix_map(maps "${CMAKE_BINARY_DIR}" "${ZEL_SOURCE_PREFIX}/build/${name}")
  endif()
  if(ZEL_TOOLS_DIR)
    zel_prefix_map(maps "${ZEL_TOOLS_DIR}" "${ZEL_SOURCE_PREFIX}/build/tools")
  endif()
  foreach(sdk MAX_SDK_DIR MIN_API_DIR)
    if(${sdk})
      # The presets name it through "..": the compiler may see either form.
      get_filename_component(dir "${${sdk}}" ABSOLUTE)
      get_filename_component(name "${dir}" NAME)
      zel_prefix_map(maps "${dir}" "/src/sdk/${name}")
      list(APPEND maps "${${sdk}}=/src/sdk/${name}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES maps)
  list(TRANSFORM maps PREPEND "-ffile-prefix-map=")
  target_compile_options(${target} PRIVATE ${maps})
endfunction()
