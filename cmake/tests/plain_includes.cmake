# Fails when a source of a library that must stay plain (no I/O of its own, no
# threads, no Boost) included a header of Boost, of the socket API or of the
# thread library, from the dependencies that Ninja recorded while compiling it:
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<dir> -DOBJECTS=<a;b> -DTARGET=<name> -P plain_includes.cmake
set(objects "")
foreach(o IN LISTS OBJECTS)
  file(RELATIVE_PATH rel "${BUILD_DIR}" "${o}")
  list(APPEND objects "${rel}")
endforeach()
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t deps ${objects}
                OUTPUT_VARIABLE deps RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "plain_includes: ninja -t deps failed: ${err}")
endif()
string(REGEX MATCHALL "[^\n]*\\(VALID\\)" heads "${deps}")
list(LENGTH objects n)
list(LENGTH heads recorded)
if(NOT recorded EQUAL n)
  message(FATAL_ERROR "plain_includes: ninja has dependencies of ${recorded} of the ${n} objects of ${TARGET}:\n${deps}")
endif()
# Boost; the POSIX and Winsock socket headers; the standard thread, mutex,
# condition and future headers and POSIX threads' own.
set(forbidden "/boost/" "/sys/socket\\.h$" "/netinet/[^/]*$" "/arpa/inet\\.h$" "/winsock2?\\.h$"
              "/ws2tcpip\\.h$" "/thread$" "/mutex$" "/shared_mutex$" "/condition_variable$" "/future$"
              "/pthread\\.h$")
set(found "")
string(REPLACE "\n" ";" lines "${deps}")
foreach(line IN LISTS lines)
  string(STRIP "${line}" header)
  foreach(pattern IN LISTS forbidden)
    if(header MATCHES "${pattern}")
      string(APPEND found "\n  ${header}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "plain_includes: the sources of ${TARGET} include headers of Boost, sockets or threads:${found}")
endif()
message(STATUS "plain_includes: ${n} sources of ${TARGET}, no header of Boost, sockets or threads among their includes")
