# Builds one probe of the include rules: a source that includes HEADER, compiled
# with the include roots of one library, must build (EXPECT builds) or must fail
# because the header is not found (EXPECT fails).
#   cmake -DBUILD_DIR=<dir> -DTARGET=<probe target> -DHEADER=<header> -DEXPECT=builds|fails -P layer_probe.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(APPEND out "${err}")
if(EXPECT STREQUAL "builds")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "layer_probe: ${TARGET} may include ${HEADER}, but does not build:\n${out}")
  endif()
  message(STATUS "layer_probe: ${TARGET} includes ${HEADER}")
elseif(EXPECT STREQUAL "fails")
  if(rc EQUAL 0)
    message(FATAL_ERROR "layer_probe: ${TARGET} includes ${HEADER}, from a layer it may not use")
  endif()
  string(REPLACE "." "\\." header_re "${HEADER}")
  if(NOT out MATCHES "${header_re}: No such file or directory" AND NOT out MATCHES "'${header_re}' file not found")
    message(FATAL_ERROR "layer_probe: ${TARGET} fails, but not for want of ${HEADER}:\n${out}")
  endif()
  message(STATUS "layer_probe: ${TARGET} cannot include ${HEADER}")
else()
  message(FATAL_ERROR "layer_probe: EXPECT is builds or fails, not \"${EXPECT}\"")
endif()
