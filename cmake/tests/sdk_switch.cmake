# Configures sdk-probe/ with one setting of MAX_SDK_DIR / MIN_API_DIR and checks
# the outcome:  cmake -DCASE=<name> -DWORK=<dir> -P sdk_switch.cmake
# The SDK folders are laid out here with empty files of the names the switch
# looks for; nothing is compiled against them.
set(fake_max "${WORK}/max-sdk-base")
set(fake_min "${WORK}/min-api")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${fake_max}/c74support/max-includes" "${fake_min}/include" "${WORK}/empty")
file(TOUCH "${fake_max}/c74support/max-includes/ext.h" "${fake_max}/c74support/max-includes/ext_obex.h"
           "${fake_min}/include/c74_min.h")

if(CASE STREQUAL "max_sdk_without_headers")
  set(args "-DMAX_SDK_DIR=${WORK}/empty" "-DMIN_API_DIR=${fake_min}")
  set(expect_fail TRUE)
  set(expect "MAX_SDK_DIR must be a checkout of max-sdk-base: ${WORK}/empty/c74support/max-includes/ext.h does not exist")
elseif(CASE STREQUAL "min_api_without_header")
  set(args "-DMAX_SDK_DIR=${fake_max}" "-DMIN_API_DIR=${WORK}/empty")
  set(expect_fail TRUE)
  set(expect "MIN_API_DIR must be a checkout of Min-API: ${WORK}/empty/include/c74_min.h does not exist")
elseif(CASE STREQUAL "max_sdk_alone")
  set(args "-DMAX_SDK_DIR=${fake_max}")
  set(expect_fail TRUE)
  set(expect "qz.set-matrix is built on the Min-API kit: with MAX_SDK_DIR, set MIN_API_DIR")
elseif(CASE STREQUAL "both")
  set(args "-DMAX_SDK_DIR=${fake_max}" "-DMIN_API_DIR=${fake_min}")
  set(expect_fail FALSE)
  set(expect "zel::max_sdk includes: [^ ]*/host/sdk;${fake_max}/c74support/max-includes;[^ ]*;${fake_min}/include -- tests: OFF")
elseif(CASE STREQUAL "neither")
  set(args "")
  set(expect_fail FALSE)
  set(expect "tests: ON")
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/sdk-probe" -B "${WORK}/build" ${args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Messages come wrapped and indented: compare with single blanks.
string(REGEX REPLACE "[ \t\n]+" " " all "${out}${err}")
if(expect_fail AND rc EQUAL 0)
  message(FATAL_ERROR "configure succeeded, expected it to stop:\n${all}")
elseif(NOT expect_fail AND NOT rc EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${all}")
endif()
if(NOT all MATCHES "${expect}")
  message(FATAL_ERROR "output lacks /${expect}/:\n${all}")
endif()
file(REMOVE_RECURSE "${WORK}")
