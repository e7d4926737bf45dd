# Building the externals against Cycling '74's own SDK instead of our stand-in:
#
#   -DMAX_SDK_DIR=<checkout of max-sdk-base>   (c74support/max-includes/ext.h, ext_obex.h)
#   -DMIN_API_DIR=<checkout of min-api>        (include/c74_min.h)
#
# Either switches the externals to the SDK's headers: the folder host/sdk, whose
# max_api.h and min_api.h include the SDK's, comes first on their include path
# instead of host/include. On Windows they link the SDK's import libraries
# (MaxAPI.lib and, for the Min-API kit, MaxAudio.lib and jitlib.lib) instead of
# our MaxAPI.dll; on macOS they link nothing and resolve the host's symbols at
# load. Our stand-in is then not built into them; the test suites, which load
# the externals into the stand-in, are left out. qz.set-matrix is written on
# the Min-API kit and needs MIN_API_DIR; without MAX_SDK_DIR the max-sdk-base
# inside the Min-API checkout is used.
#
# Gives the target zel::max_sdk, which zel_add_external links instead of
# zel::max_api when it exists.
set(MAX_SDK_DIR "" CACHE PATH "Checkout of Cycling '74's max-sdk-base; empty: build against our stand-in host")
set(MIN_API_DIR "" CACHE PATH "Checkout of Cycling '74's Min-API; empty: our stand-in kit")

if(NOT MAX_SDK_DIR AND NOT MIN_API_DIR)
  return()
endif()

if(MIN_API_DIR AND NOT EXISTS "${MIN_API_DIR}/include/c74_min.h")
  message(FATAL_ERROR "MIN_API_DIR must be a checkout of Min-API: "
                      "${MIN_API_DIR}/include/c74_min.h does not exist.")
endif()
if(NOT MAX_SDK_DIR)
  set(MAX_SDK_DIR "${MIN_API_DIR}/max-sdk-base")
endif()
set(_zel_max_includes "${MAX_SDK_DIR}/c74support/max-includes")
foreach(header ext.h ext_obex.h)
  if(NOT EXISTS "${_zel_max_includes}/${header}")
    message(FATAL_ERROR "MAX_SDK_DIR must be a checkout of max-sdk-base: "
                        "${_zel_max_includes}/${header} does not exist.")
  endif()
endforeach()
if(NOT MIN_API_DIR)
  message(FATAL_ERROR "qz.set-matrix is built on the Min-API kit: with MAX_SDK_DIR, set MIN_API_DIR "
                      "to a checkout of Min-API as well.")
endif()

add_library(zel_max_sdk INTERFACE)
add_library(zel::max_sdk ALIAS zel_max_sdk)
target_include_directories(zel_max_sdk INTERFACE
  "${CMAKE_CURRENT_LIST_DIR}/../host/sdk"
  "${_zel_max_includes}"
  "${MAX_SDK_DIR}/c74support/msp-includes"
  "${MAX_SDK_DIR}/c74support/jit-includes"
  "${MIN_API_DIR}/include")
if(WIN32)
  # The SDK keeps the 64-bit import libraries in x64/ and the 32-bit ones beside the headers.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_zel_arch "/x64")
  else()
    set(_zel_arch "")
  endif()
  set(_zel_libs
    "${_zel_max_includes}${_zel_arch}/MaxAPI.lib"
    "${MAX_SDK_DIR}/c74support/msp-includes${_zel_arch}/MaxAudio.lib"
    "${MAX_SDK_DIR}/c74support/jit-includes${_zel_arch}/jitlib.lib")
  foreach(lib IN LISTS _zel_libs)
    if(NOT EXISTS "${lib}")
      message(FATAL_ERROR "The Max SDK in ${MAX_SDK_DIR} lacks the import library ${lib}.")
    endif()
  endforeach()
  target_link_libraries(zel_max_sdk INTERFACE ${_zel_libs})
endif()

# Each external carries its C++ runtime (MSVC's static one, for every target
# linked into it), so it needs only system DLLs and the host's.
if(MSVC)
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

# The suites load the externals into our stand-in host, whose layouts are not
# the SDK's: with the real SDK only the externals are built.
if(ZEL_BUILD_TESTS)
  message(STATUS "Max SDK in ${MAX_SDK_DIR}, Min-API in ${MIN_API_DIR}: the externals are built "
                 "against them; the test suites (stand-in host) are left out.")
  set(ZEL_BUILD_TESTS OFF)
endif()
set(ZEL_BUILD_BENCHMARKS OFF)
