# Fails when a source reaches another part of the tree by a relative path, which
# no include root stops: a quoted include may go up one folder at most (a test
# to the sources it tests), and never into a tests/ folder.
#   cmake -DSOURCE_DIR=<repository> -P include_paths.cmake
set(found "")
foreach(dir artnet demo engine externals host sacn testing tools windows)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cpp" "${SOURCE_DIR}/${dir}/*.c")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(line MATCHES "\"\\.\\./\\.\\./" OR line MATCHES "\"[^\"]*tests/")
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        string(APPEND found "\n  ${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "include_paths: includes that leave their part of the tree:${found}")
endif()
message(STATUS "include_paths: every quoted include stays in its part of the tree or goes through an include root")
