# Building the externals against Cycling '74's own SDK instead of our stand-in:
#
#   -DMAX_SDK_DIR=<Max SDK>   (c74support/max-includes/ext.h, ext_obex.h)
#   -DMIN_API_DIR=<Min-API>   (include/c74_min.h, and the max-sdk-base it pins)
#
# The presets windows-x64-sdk and windows-x86-sdk point both at ../shared/sdk.
# zel.artnet.controller is built against MAX_SDK_DIR (without it, against the
# max-sdk-base inside MIN_API_DIR); qz.set-matrix against MIN_API_DIR and its
# own max-sdk-base, whose c74_max.h the kit includes. The folder host/sdk,
# whose max_api.h and min_api.h include the SDK's, comes first on their include
# path instead of host/include; they get the definitions the SDK's own CMake
# scripts make and, on Windows, link the SDK's import libraries (the 64-bit
# ones from x64/, the 32-bit ones beside the headers). On macOS they link
# nothing and resolve the host's symbols at load.
#
# The stand-in host and the test suites are built as usual: the suites load the
# SDK-built externals into our host, which exports every function they import
# (host/README.md).
#
# Gives zel::max_sdk (the Max API) and, where the Min-API's SDK has libraries
# for this architecture, zel::min_sdk (the kit); zel_add_external links them
# instead of zel::max_api. ZEL_EXTERNAL_HEADERS_<kind> names the headers, for
# the note each external gets beside it.
set(MAX_SDK_DIR "" CACHE PATH "Cycling '74's Max SDK (holding c74support/); empty: build against our stand-in host")
set(MIN_API_DIR "" CACHE PATH "Cycling '74's Min-API (holding include/c74_min.h); empty: our stand-in kit")

set(ZEL_EXTERNAL_HEADERS_MAX "our stand-in, ${CMAKE_CURRENT_LIST_DIR}/../host/include")
set(ZEL_EXTERNAL_HEADERS_MIN "our stand-in, ${CMAKE_CURRENT_LIST_DIR}/../host/include")
if(NOT MAX_SDK_DIR AND NOT MIN_API_DIR)
  return()
endif()

include(ZelMacosMaxNames)

# Max runs on Windows and macOS; the SDK has nothing to link for anything else,
# and a link would only end in undefined references.
if(NOT WIN32 AND NOT APPLE)
  message(FATAL_ERROR "MAX_SDK_DIR / MIN_API_DIR: Max runs on Windows and macOS only, so there is no "
                      "build against its SDK for ${CMAKE_SYSTEM_NAME}. Use the presets windows-x64-sdk "
                      "or windows-x86-sdk (MinGW-w64 cross build), or configure on macOS; for "
                      "${CMAKE_SYSTEM_NAME} leave both empty to build against our stand-in host.")
endif()

if(MIN_API_DIR AND NOT EXISTS "${MIN_API_DIR}/include/c74_min.h")
  message(FATAL_ERROR "MIN_API_DIR must be a checkout of Min-API: "
                      "${MIN_API_DIR}/include/c74_min.h does not exist.")
endif()
if(NOT MIN_API_DIR)
  message(FATAL_ERROR "qz.set-matrix is built on the Min-API kit: with MAX_SDK_DIR, set MIN_API_DIR "
                      "to a checkout of Min-API as well.")
endif()
set(_zel_min_base "${MIN_API_DIR}/max-sdk-base")
if(NOT MAX_SDK_DIR)
  set(MAX_SDK_DIR "${_zel_min_base}")
endif()
foreach(_zel_sdk "${MAX_SDK_DIR}" "${_zel_min_base}")
  foreach(header ext.h ext_obex.h)
    if(NOT EXISTS "${_zel_sdk}/c74support/max-includes/${header}")
      message(FATAL_ERROR "MAX_SDK_DIR must be a checkout of the Max SDK: "
                          "${_zel_sdk}/c74support/max-includes/${header} does not exist.")
    endif()
  endforeach()
endforeach()

# As max-pretarget.cmake and min-pretarget.cmake define them.
if(WIN32)
  set(_zel_sdk_definitions MAXAPI_USE_MSCRT WIN_VERSION _USE_MATH_DEFINES)
elseif(APPLE)
  set(_zel_sdk_definitions MAC_VERSION)
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_zel_arch "/x64")
else()
  set(_zel_arch "")
endif()

# zel_sdk_interface(<target> <c74support folder> <libraries...>): one SDK as an
# interface target; false in <target>_OK when an import library is missing.
function(zel_sdk_interface target support)
  set(libs "")
  foreach(lib IN LISTS ARGN)
    set(path "${support}/${lib}")
    if(WIN32 AND NOT EXISTS "${path}")
      set(${target}_MISSING "${path}" PARENT_SCOPE)
      return()
    endif()
    list(APPEND libs "${path}")
  endforeach()
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../host/sdk")
  # The SDK's own headers are read as system headers: their warnings are not ours.
  target_include_directories(${target} SYSTEM INTERFACE
    "${support}/max-includes" "${support}/msp-includes" "${support}/jit-includes")
  target_compile_definitions(${target} INTERFACE ${_zel_sdk_definitions})
  # The 64-bit object_method counts its arguments through SDK macros whose
  # "..." is always left empty; clang's -Wpedantic names every one of our calls
  # for that GNU extension, which is the SDK's own doing, not the call's.
  target_compile_options(${target} INTERFACE
    "$<$<COMPILE_LANG_AND_ID:CXX,Clang,AppleClang>:-Wno-gnu-zero-variadic-macro-arguments>")
  if(APPLE)
    # The Max names, left undefined by name for the host to bind at load
    # (cmake/ZelMacosMaxNames.cmake). Linked directly by ld64 in the cross
    # build, through the compiler driver on a Mac.
    if(ZEL_MACOS_DIRECT_LINK)
      set(prefix "")
    else()
      set(prefix "-Wl,")
    endif()
    set(rsp "${CMAKE_BINARY_DIR}/${target}.max-names.rsp")
    zel_macos_max_names("${rsp}" "${support}" "${prefix}")
    target_link_options(${target} INTERFACE "@${rsp}")
  endif()
  if(MINGW)
    # MinGW's DLL start-up code calls DllMain and takes the first definition
    # the link meets; the SDK's import libraries export Max's own (MaxAudio.lib
    # does), so the runtime's (libmingwex) comes first and an external never
    # imports one.
    target_link_libraries(${target} INTERFACE mingwex ${libs})
  elseif(WIN32)
    target_link_libraries(${target} INTERFACE ${libs})
  endif()
endfunction()

zel_sdk_interface(zel_max_sdk "${MAX_SDK_DIR}/c74support" "max-includes${_zel_arch}/MaxAPI.lib")
if(NOT TARGET zel_max_sdk)
  message(FATAL_ERROR "The Max SDK in ${MAX_SDK_DIR} lacks the import library ${zel_max_sdk_MISSING}.")
endif()
add_library(zel::max_sdk ALIAS zel_max_sdk)
set(ZEL_EXTERNAL_HEADERS_MAX "the Max SDK, ${MAX_SDK_DIR}/c74support/max-includes")

zel_sdk_interface(zel_min_sdk "${_zel_min_base}/c74support"
  "max-includes${_zel_arch}/MaxAPI.lib" "msp-includes${_zel_arch}/MaxAudio.lib" "jit-includes${_zel_arch}/jitlib.lib")
if(TARGET zel_min_sdk)
  add_library(zel::min_sdk ALIAS zel_min_sdk)
  target_include_directories(zel_min_sdk SYSTEM INTERFACE "${MIN_API_DIR}/include" "${_zel_min_base}/c74support")
  target_compile_definitions(zel_min_sdk INTERFACE C74_MIN_API)
  if(APPLE AND ZEL_MACOS_MIN_OS)
    # The kit's readerwriterqueue.h includes CoreFoundation only to learn the
    # deployment target (aligned new came with 10.14); the cross build has no
    # frameworks, and knows the target, so it gives the answer itself.
    if(ZEL_MACOS_MIN_OS VERSION_LESS 10.14)
      target_compile_definitions(zel_min_sdk INTERFACE "MOODYCAMEL_MAYBE_ALIGN_TO_CACHELINE=")
    else()
      target_compile_definitions(zel_min_sdk INTERFACE
        "MOODYCAMEL_MAYBE_ALIGN_TO_CACHELINE=AE_ALIGN(MOODYCAMEL_CACHE_LINE_SIZE)")
    endif()
  endif()
  set(ZEL_EXTERNAL_HEADERS_MIN "Min-API, ${MIN_API_DIR}/include, with ${_zel_min_base}/c74support")
else()
  # Min-API's max-sdk-base has 64-bit libraries only; the kit's object is not
  # built for 32-bit Windows (and not shipped for it).
  message(STATUS "Min-API in ${MIN_API_DIR} has no import library ${zel_min_sdk_MISSING}: "
                 "the externals on the Min-API kit are not built for this architecture.")
endif()

# Each external carries its C++ runtime (MSVC's static one, for every target
# linked into it), so it needs only system DLLs and the host's.
if(MSVC)
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()
message(STATUS "Externals against the Max SDK in ${MAX_SDK_DIR} and Min-API in ${MIN_API_DIR}; "
               "the test suites load them into our stand-in host.")
