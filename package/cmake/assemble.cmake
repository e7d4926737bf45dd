# cmake -DSOURCE_DIR=... -DPACKAGE_DIR=... -DWINDOWS_X64_DIR=... -DWINDOWS_X86_DIR=...
#       [-DMACOS_DIR=...] [-DREQUIRE_ALL=ON] -P assemble.cmake
#
# Lays out a Max package: package-info.json, README.md, help/, docs/refpages/, examples/ (the
# example patches and the sample.dmxp they read) and extras/ (the overview patch, which Max lists
# in its Extras menu) from the package sources and externals/ from the build output folders. The folder is made anew each time so a
# deliverable that has since gone missing cannot linger in it. With REQUIRE_ALL (or the
# environment variable ZEL_PACKAGE_REQUIRE_ALL=1, as scripts/package.sh sets it) the run fails
# when a Windows deliverable is missing, for release packaging; otherwise it warns.
foreach(var SOURCE_DIR PACKAGE_DIR WINDOWS_X64_DIR WINDOWS_X86_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "assemble.cmake: ${var} is not set")
  endif()
endforeach()

if("$ENV{ZEL_PACKAGE_REQUIRE_ALL}" STREQUAL "1")
  set(REQUIRE_ALL ON)
endif()

file(REMOVE_RECURSE "${PACKAGE_DIR}")
file(MAKE_DIRECTORY "${PACKAGE_DIR}/externals" "${PACKAGE_DIR}/help" "${PACKAGE_DIR}/docs/refpages"
     "${PACKAGE_DIR}/examples" "${PACKAGE_DIR}/extras")

file(COPY "${SOURCE_DIR}/package-info.json" "${SOURCE_DIR}/README.md" DESTINATION "${PACKAGE_DIR}")
file(GLOB help_files "${SOURCE_DIR}/help/*.maxhelp")
file(COPY ${help_files} DESTINATION "${PACKAGE_DIR}/help")
file(GLOB refpages "${SOURCE_DIR}/docs/refpages/*.maxref.xml")
file(COPY ${refpages} DESTINATION "${PACKAGE_DIR}/docs/refpages")
file(GLOB examples "${SOURCE_DIR}/examples/*.maxpat" "${SOURCE_DIR}/examples/*.dmxp")
file(COPY ${examples} DESTINATION "${PACKAGE_DIR}/examples")
file(GLOB extras "${SOURCE_DIR}/extras/*.maxpat")
file(COPY ${extras} DESTINATION "${PACKAGE_DIR}/extras")

set(wanted
  "${WINDOWS_X64_DIR}/zel.artnet.controller.mxe64"
  "${WINDOWS_X64_DIR}/qz.set-matrix.mxe64"
  "${WINDOWS_X86_DIR}/zel.artnet.controller.mxe"
  "${WINDOWS_X64_DIR}/zel.artnet.in.mxe64"
  "${WINDOWS_X86_DIR}/zel.artnet.in.mxe"
  "${WINDOWS_X64_DIR}/zel.artnet.nodes.mxe64"
  "${WINDOWS_X86_DIR}/zel.artnet.nodes.mxe")
set(copied "")
set(missing "")
set(notes "")
foreach(file IN LISTS wanted)
  if(EXISTS "${file}")
    file(COPY "${file}" DESTINATION "${PACKAGE_DIR}/externals")
    get_filename_component(name "${file}" NAME)
    list(APPEND copied "${name}")
    # The build leaves a note of the headers beside each external.
    if(EXISTS "${file}.headers")
      file(READ "${file}.headers" note)
      string(STRIP "${note}" note)
    else()
      set(note "${name}: no note of the headers it was built against")
    endif()
    list(APPEND notes "${note}")
  else()
    list(APPEND missing "${file}")
  endif()
endforeach()
# The macOS bundle is a folder; it exists only where a macOS build made it.
if(MACOS_DIR AND IS_DIRECTORY "${MACOS_DIR}/qz.set-matrix.mxo")
  file(COPY "${MACOS_DIR}/qz.set-matrix.mxo" DESTINATION "${PACKAGE_DIR}/externals")
  list(APPEND copied "qz.set-matrix.mxo")
endif()

list(JOIN copied ", " copied_text)
if(copied_text STREQUAL "")
  set(copied_text "none")
endif()
message(STATUS "Max package: ${PACKAGE_DIR}")
message(STATUS "  externals: ${copied_text}")
foreach(note IN LISTS notes)
  message(STATUS "  ${note}")
endforeach()
if(missing)
  list(JOIN missing "\n    " missing_text)
  set(text "Max package: missing deliverables (build the presets windows-x64 and windows-x86, e.g. with scripts/package.sh):\n    ${missing_text}")
  if(REQUIRE_ALL)
    message(FATAL_ERROR "${text}")
  endif()
  message(WARNING "${text}")
endif()
