# zel_add_external(<target> CLASS <max class name> ENTRY <entry symbol> SOURCES <files...>)
#
# Against our stand-in host by default; against Cycling '74's SDK when
# MAX_SDK_DIR / MIN_API_DIR are set (cmake/ZelMaxSdk.cmake, docs/building.md).
#
# Builds one Max external as a loadable module named after its Max class, the way
# Max finds it: <class>.so here, <class>.mxe64 on Windows x64, <class>.mxe on
# Windows 32-bit. Only the entry point is exported.
include(ZelMaxSdk)

function(zel_add_external target)
  cmake_parse_arguments(ARG "" "CLASS;ENTRY" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  zel_warnings(${target})
  if(TARGET zel::max_sdk)
    target_link_libraries(${target} PRIVATE zel::max_sdk)
  else()
    target_link_libraries(${target} PRIVATE zel::max_api)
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
      if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/windows/eh_frames_i686.c")
      endif()
    endif()
  elseif(APPLE)
    # A loadable bundle <class>.mxo for Intel Macs, whose Max API calls the
    # host resolves by name when it loads it.
    set_target_properties(${target} PROPERTIES BUNDLE ON BUNDLE_EXTENSION "mxo" OSX_ARCHITECTURES x86_64)
    target_link_options(${target} PRIVATE -undefined dynamic_lookup)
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
endfunction()
