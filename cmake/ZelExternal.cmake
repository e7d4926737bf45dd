# zel_add_external(<target> CLASS <max class name> ENTRY <entry symbol> [MIN_API] SOURCES <files...>
#                  [LIBRARIES <libraries the sources use...>])
#
# Against our stand-in host by default; against Cycling '74's SDK when
# MAX_SDK_DIR / MIN_API_DIR are set (cmake/ZelMaxSdk.cmake, docs/building.md):
# the Max SDK, or with MIN_API the Min-API kit. With the SDK on Windows, tests
# also get <target>_standin, the same sources against our stand-in, in
# externals-standin/, so that the two builds' imports can be compared.
# Beside each external, <file>.headers names the headers it was built against.
#
# Builds one Max external as a loadable module named after its Max class, the way
# Max finds it: <class>.so here, <class>.mxe64 on Windows x64, <class>.mxe on
# Windows 32-bit, the bundle <class>.mxo on macOS (cmake/ZelMacosBundle.cmake).
# Only the entry point is exported.
include(ZelMaxSdk)
include(ZelMacosBundle)
include(ZelReproducible)

function(zel_add_external target)
  cmake_parse_arguments(ARG "MIN_API" "CLASS;ENTRY" "SOURCES;LIBRARIES" ${ARGN})
  if(ARG_MIN_API)
    set(kind MIN)
  else()
    set(kind MAX)
  endif()
  string(TOLOWER ${kind} kind_lower)
  if(TARGET zel::max_sdk AND NOT TARGET zel::${kind_lower}_sdk)
    message(STATUS "${ARG_CLASS}: not built, the SDK has no libraries for this architecture")
    return()
  endif()
  zel_add_external_variant(${target} "${kind}" ${ARGN})
  # What ships, by class (cmake/ZelDeliverables.cmake).
  set_property(GLOBAL APPEND PROPERTY ZEL_EXTERNAL_CLASSES "${ARG_CLASS}=${target}")
  if(TARGET zel::max_sdk AND WIN32 AND ZEL_BUILD_TESTS)
    zel_add_external_variant(${target}_standin STANDIN ${ARGN})
    set_target_properties(${target}_standin PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/externals-standin"
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/externals-standin")
  endif()
endfunction()

function(zel_add_external_variant target kind)
  cmake_parse_arguments(ARG "MIN_API" "CLASS;ENTRY" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  zel_warnings(${target})
  zel_reproducible(${target})
  string(TOLOWER "${kind}" kind_lower)
  if(NOT kind STREQUAL "STANDIN" AND TARGET zel::${kind_lower}_sdk)
    target_link_libraries(${target} PRIVATE zel::${kind_lower}_sdk)
    set(headers "${ZEL_EXTERNAL_HEADERS_${kind}}")
  else()
    target_link_libraries(${target} PRIVATE zel::max_api)
    set(headers "our stand-in, ${PROJECT_SOURCE_DIR}/host/include")
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME "${ARG_CLASS}"
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set_target_properties(${target} PROPERTIES SUFFIX ".mxe64")
    else()
      set_target_properties(${target} PROPERTIES SUFFIX ".mxe")
    endif()
    # Each DLL carries its own C++ runtime, so it needs only system DLLs and MaxAPI.dll.
    # (With MSVC, cmake/ZelMaxSdk.cmake picks the static runtime.)
    if(MINGW)
      target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
      # A build id (a CodeView record in the PE's debug directory) matches a
      # stripped release binary, or a crash in it, with its debug information
      # in the symbols archive (scripts/release.sh).
      target_link_options(${target} PRIVATE -Wl,--build-id)
      # The build id is a hash of the file, which then must not hold the time
      # of the link: the COFF header and the export directory get 0 here, and
      # scripts/release.sh's strip writes the commit's time (SOURCE_DATE_EPOCH)
      # into the shipped file.
      target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
      if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/windows/eh_frames_i686.c")
      endif()
    endif()
  elseif(APPLE)
    zel_macos_bundle(${target} "${ARG_CLASS}" "${ARG_ENTRY}" "${kind}")
  else()
    set_target_properties(${target} PROPERTIES SUFFIX ".so")
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map")
    file(WRITE "${script}" "{ global: ${ARG_ENTRY}; local: *; };\n")
    target_link_options(${target} PRIVATE "-Wl,--version-script=${script}" -Wl,--no-undefined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
  endif()
  # Collect every external in one folder, so hosts and tests find them by file name.
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/externals"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/externals")
  # Which headers the file was built against, for the package step to say.
  if(APPLE)
    set(note "$<TARGET_BUNDLE_DIR:${target}>.headers")
    set(name "$<TARGET_BUNDLE_DIR_NAME:${target}>")
  else()
    set(note "$<TARGET_FILE:${target}>.headers")
    set(name "$<TARGET_FILE_NAME:${target}>")
  endif()
  file(GENERATE OUTPUT "${note}" CONTENT "${name}: built against ${headers}\n")
endfunction()
