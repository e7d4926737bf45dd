# Configures sdk-probe/ with one setting of MAX_SDK_DIR / MIN_API_DIR and checks
# that configure stops at once with the message that names the fault:
#   cmake -DCASE=<name> -DWORK=<dir> -P sdk_switch.cmake
# The SDK folders are laid out here with empty files of the names the switch
# looks for; nothing is compiled against them. The Windows cases configure the
# probe for Windows (it compiles nothing, so no cross compiler is needed).
set(fake_max "${WORK}/max-sdk")
set(fake_min "${WORK}/min-api")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${fake_max}/c74support/max-includes" "${fake_min}/include"
                    "${fake_min}/max-sdk-base/c74support/max-includes" "${WORK}/empty")
file(TOUCH "${fake_max}/c74support/max-includes/ext.h" "${fake_max}/c74support/max-includes/ext_obex.h"
           "${fake_min}/max-sdk-base/c74support/max-includes/ext.h"
           "${fake_min}/max-sdk-base/c74support/max-includes/ext_obex.h"
           "${fake_min}/include/c74_min.h")
set(windows "-DCMAKE_SYSTEM_NAME=Windows")

if(CASE STREQUAL "max_sdk_without_headers")
  set(args ${windows} "-DMAX_SDK_DIR=${WORK}/empty" "-DMIN_API_DIR=${fake_min}")
  set(expect "MAX_SDK_DIR must be a checkout of the Max SDK: ${WORK}/empty/c74support/max-includes/ext.h does not exist")
elseif(CASE STREQUAL "min_api_without_header")
  set(args ${windows} "-DMAX_SDK_DIR=${fake_max}" "-DMIN_API_DIR=${WORK}/empty")
  set(expect "MIN_API_DIR must be a checkout of Min-API: ${WORK}/empty/include/c74_min.h does not exist")
elseif(CASE STREQUAL "max_sdk_alone")
  set(args ${windows} "-DMAX_SDK_DIR=${fake_max}")
  set(expect "qz.set-matrix is built on the Min-API kit: with MAX_SDK_DIR, set MIN_API_DIR")
elseif(CASE STREQUAL "max_sdk_without_libraries")
  set(args ${windows} "-DMAX_SDK_DIR=${fake_max}" "-DMIN_API_DIR=${fake_min}")
  set(expect "The Max SDK in ${fake_max} lacks the import library ${fake_max}/c74support/max-includes[^ ]*/MaxAPI.lib")
elseif(CASE STREQUAL "platform_max_does_not_run_on")
  # This machine's own system (Linux): nothing there loads a Max external.
  set(args "-DMAX_SDK_DIR=${fake_max}" "-DMIN_API_DIR=${fake_min}")
  set(expect "Max runs on Windows and macOS only, so there is no build against its SDK for ${CMAKE_HOST_SYSTEM_NAME}")
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/sdk-probe" -B "${WORK}/build" ${args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Messages come wrapped and indented: compare with single blanks.
string(REGEX REPLACE "[ \t\n]+" " " all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "configure succeeded, expected it to stop:\n${all}")
endif()
if(NOT all MATCHES "${expect}")
  message(FATAL_ERROR "output lacks /${expect}/:\n${all}")
endif()
file(REMOVE_RECURSE "${WORK}")
