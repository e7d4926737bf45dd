# cmake -DSOURCE_DIR=... -DPACKAGE_DIR=... -DWINDOWS_X64_DIR=... -DWINDOWS_X86_DIR=...
#       [-DMACOS_DIR=...] [-DREQUIRE_ALL=ON] -P assemble.cmake
#
# Lays out a Max package: package-info.json, README.md, help/, docs/refpages/ from the package
# sources and externals/ from the build output folders (MACOS_DIR: the macOS bundles, when
# given); package-info.json's "os" keeps only the platforms whose binaries went in. The folder is made anew each time so a
# deliverable that has since gone missing cannot linger in it. With REQUIRE_ALL (or the
# environment variable ZEL_PACKAGE_REQUIRE_ALL=1, as scripts/package.sh sets it) the run fails
# when a Windows deliverable is missing, for release packaging; otherwise it warns.
cmake_minimum_required(VERSION 3.25)  # string(JSON), if(IN_LIST) in script mode
foreach(var SOURCE_DIR PACKAGE_DIR WINDOWS_X64_DIR WINDOWS_X86_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "assemble.cmake: ${var} is not set")
  endif()
endforeach()

if("$ENV{ZEL_PACKAGE_REQUIRE_ALL}" STREQUAL "1")
  set(REQUIRE_ALL ON)
endif()

# macho_platforms(<executable> <out>): Max's names ("x64", "aarch64") of the
# CPUs a Mach-O file (thin or universal) holds code for, from its header.
function(macho_platforms exe out)
  set(platforms "")
  file(READ "${exe}" header LIMIT 256 HEX)
  string(SUBSTRING "${header}" 0 8 magic)
  set(cpus "")
  if(magic STREQUAL "cafebabe")  # universal: big-endian count, then 20 bytes per slice
    string(SUBSTRING "${header}" 8 8 count)
    math(EXPR count "0x${count}")
    foreach(i RANGE 1 ${count})
      math(EXPR at "16 + (${i} - 1) * 40")
      string(SUBSTRING "${header}" ${at} 8 cpu)
      list(APPEND cpus "${cpu}")
    endforeach()
  elseif(magic STREQUAL "cffaedfe")  # one 64-bit slice, little-endian
    string(SUBSTRING "${header}" 8 8 cpu)
    string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" cpu "${cpu}")
    list(APPEND cpus "${cpu}")
  endif()
  foreach(cpu IN LISTS cpus)
    if(cpu STREQUAL "01000007")
      list(APPEND platforms x64)
    elseif(cpu STREQUAL "0100000c")
      list(APPEND platforms aarch64)
    endif()
  endforeach()
  set(${out} "${platforms}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PACKAGE_DIR}")
file(MAKE_DIRECTORY "${PACKAGE_DIR}/externals" "${PACKAGE_DIR}/help" "${PACKAGE_DIR}/docs/refpages")

file(COPY "${SOURCE_DIR}/README.md" DESTINATION "${PACKAGE_DIR}")
file(GLOB help_files "${SOURCE_DIR}/help/*.maxhelp")
file(COPY ${help_files} DESTINATION "${PACKAGE_DIR}/help")
file(GLOB refpages "${SOURCE_DIR}/docs/refpages/*.maxref.xml")
file(COPY ${refpages} DESTINATION "${PACKAGE_DIR}/docs/refpages")

set(wanted
  "${WINDOWS_X64_DIR}/zel.artnet.controller.mxe64"
  "${WINDOWS_X64_DIR}/qz.set-matrix.mxe64"
  "${WINDOWS_X86_DIR}/zel.artnet.controller.mxe"
  "${WINDOWS_X64_DIR}/zel.artnet.in.mxe64"
  "${WINDOWS_X86_DIR}/zel.artnet.in.mxe"
  "${WINDOWS_X64_DIR}/zel.artnet.nodes.mxe64"
  "${WINDOWS_X86_DIR}/zel.artnet.nodes.mxe"
  "${WINDOWS_X64_DIR}/zel.artnet.timecode.mxe64"
  "${WINDOWS_X86_DIR}/zel.artnet.timecode.mxe")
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
# The macOS bundles are folders, wanted only where a macOS build made them.
set(macintosh_platforms "")
if(MACOS_DIR)
  foreach(class qz.set-matrix zel.artnet.controller zel.artnet.in zel.artnet.nodes zel.artnet.timecode)
    set(bundle "${MACOS_DIR}/${class}.mxo")
    if(NOT IS_DIRECTORY "${bundle}")
      list(APPEND missing "${bundle}")
      continue()
    endif()
    file(COPY "${bundle}" DESTINATION "${PACKAGE_DIR}/externals")
    list(APPEND copied "${class}.mxo")
    if(EXISTS "${bundle}.headers")
      file(READ "${bundle}.headers" note)
      string(STRIP "${note}" note)
      list(APPEND notes "${note}")
    endif()
    macho_platforms("${bundle}/Contents/MacOS/${class}" platforms)
    list(APPEND macintosh_platforms ${platforms})
  endforeach()
endif()

# package-info.json's "os" names exactly the platforms whose binaries are in
# this folder: the source lists every platform the package can hold, with its
# lowest system version, and what no binary here runs on is taken out.
set(windows_platforms "")
foreach(name IN LISTS copied)
  if(name MATCHES "\\.mxe64$")
    list(APPEND windows_platforms x64)
  elseif(name MATCHES "\\.mxe$")
    list(APPEND windows_platforms ia32)
  endif()
endforeach()
file(READ "${SOURCE_DIR}/package-info.json" info)
string(JSON os_count LENGTH "${info}" os)
set(os_names "")
if(os_count GREATER 0)
  math(EXPR last "${os_count} - 1")
  foreach(i RANGE ${last})
    string(JSON os_name MEMBER "${info}" os ${i})
    list(APPEND os_names "${os_name}")
  endforeach()
endif()
set(os_text "")
foreach(os_name IN LISTS os_names)
  set(present "${${os_name}_platforms}")  # windows_platforms, macintosh_platforms
  string(JSON count LENGTH "${info}" os ${os_name} platform)
  set(kept "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON platform GET "${info}" os ${os_name} platform ${i})
      if(platform IN_LIST present)
        list(APPEND kept "\"${platform}\"")
      endif()
    endforeach()
  endif()
  if(kept)
    list(JOIN kept ", " kept_json)
    string(JSON info SET "${info}" os ${os_name} platform "[${kept_json}]")
    list(JOIN kept " " kept_text)
    list(APPEND os_text "${os_name} ${kept_text}")
  else()
    string(JSON info REMOVE "${info}" os ${os_name})
  endif()
endforeach()
file(WRITE "${PACKAGE_DIR}/package-info.json" "${info}\n")
list(JOIN os_text ", " os_text)
string(REPLACE "\"" "" os_text "${os_text}")

list(JOIN copied ", " copied_text)
if(copied_text STREQUAL "")
  set(copied_text "none")
endif()
message(STATUS "Max package: ${PACKAGE_DIR}")
message(STATUS "  externals: ${copied_text}")
message(STATUS "  package-info.json os: ${os_text}")
foreach(note IN LISTS notes)
  message(STATUS "  ${note}")
endforeach()
if(missing)
  list(JOIN missing "\n    " missing_text)
  set(text "Max package: missing deliverables (build the presets windows-x64 and windows-x86, and macos-sdk for MACOS_DIR, e.g. with scripts/package.sh):\n    ${missing_text}")
  if(REQUIRE_ALL)
    message(FATAL_ERROR "${text}")
  endif()
  message(WARNING "${text}")
endif()
