# Fails when a source of an external included any Boost header, from the
# dependencies that Ninja recorded while compiling it:
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<dir> -DOBJECTS=<a;b> -DTARGET=<name> -P no_boost.cmake
# The externals also include Max's headers, whose macros rewrite Boost's names;
# the engine reaches them through Boost-free headers only.
set(objects "")
foreach(o IN LISTS OBJECTS)
  file(RELATIVE_PATH rel "${BUILD_DIR}" "${o}")
  list(APPEND objects "${rel}")
endforeach()
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t deps ${objects}
                OUTPUT_VARIABLE deps RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "no_boost: ninja -t deps failed: ${err}")
endif()
string(REGEX MATCHALL "[^\n]*\\(VALID\\)" heads "${deps}")
list(LENGTH objects n)
list(LENGTH heads recorded)
if(NOT recorded EQUAL n)
  message(FATAL_ERROR "no_boost: ninja has dependencies of ${recorded} of the ${n} objects of ${TARGET}:\n${deps}")
endif()
string(REGEX MATCHALL "[^\n]*/boost/[^\n]*" boost "${deps}")
if(boost)
  list(GET boost 0 first)
  list(LENGTH boost count)
  message(FATAL_ERROR "no_boost: the sources of ${TARGET} include ${count} Boost headers, e.g.${first}")
endif()
message(STATUS "no_boost: ${n} sources of ${TARGET}, no Boost header among their includes")
