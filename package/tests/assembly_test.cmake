# cmake -DSOURCE_DIR=<package sources> -DWORK_DIR=<scratch folder> -DVERSION=<version> -P assembly_test.cmake
#
# Assembles the package into a scratch folder (without deliverables: only the
# package's own files are checked here) and fails unless every patch, page,
# sample and licence text of the sources lies in the folder Max reads it from,
# unchanged, and THIRD-PARTY-NOTICES names the licence texts there.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DPACKAGE_DIR=${WORK_DIR}/zel.artnet" "-DVERSION=${VERSION}"
          "-DWINDOWS_X64_DIR=${WORK_DIR}/none" "-DWINDOWS_X86_DIR=${WORK_DIR}/none"
          -P "${SOURCE_DIR}/cmake/assemble.cmake"
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "assemble.cmake failed: ${result}")
endif()
set(wanted "")
foreach(pattern help/*.maxhelp docs/refpages/*.maxref.xml examples/*.maxpat examples/*.dmxp extras/*.maxpat
                licenses/*.txt)
  file(GLOB files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${pattern}")
  if(NOT files)
    message(FATAL_ERROR "the package sources hold no ${pattern}")
  endif()
  list(APPEND wanted ${files})
endforeach()
foreach(file IN LISTS wanted)
  set(copy "${WORK_DIR}/zel.artnet/${file}")
  if(NOT EXISTS "${copy}")
    message(FATAL_ERROR "the assembled package lacks ${file}")
  endif()
  file(SHA256 "${SOURCE_DIR}/${file}" source_hash)
  file(SHA256 "${copy}" copy_hash)
  if(NOT source_hash STREQUAL copy_hash)
    message(FATAL_ERROR "${file} differs in the assembled package")
  endif()
endforeach()
# Each licence text the package holds is named by the notices, and each .txt text the notices
# name is among them: a user reads the notices beside the package, not on the build machine.
# (The SDK's own licence files, .md, join them only where a release is made from the SDK.)
file(READ "${WORK_DIR}/zel.artnet/THIRD-PARTY-NOTICES" notices)
string(REGEX REPLACE "https?://[^ \t\n]*" "" notices "${notices}")
string(REGEX MATCHALL "licenses/[A-Za-z0-9_+-]+(\\.[A-Za-z0-9_+-]+)*" named "${notices}")
file(GLOB texts RELATIVE "${WORK_DIR}/zel.artnet" "${WORK_DIR}/zel.artnet/licenses/*")
foreach(text IN LISTS texts)
  if(NOT text IN_LIST named)
    message(FATAL_ERROR "THIRD-PARTY-NOTICES does not name ${text}")
  endif()
endforeach()
foreach(name IN LISTS named)
  if(name MATCHES "\\.txt$" AND NOT EXISTS "${WORK_DIR}/zel.artnet/${name}")
    message(FATAL_ERROR "THIRD-PARTY-NOTICES names ${name}, which the package lacks")
  endif()
endforeach()
if(notices MATCHES "(/usr/[A-Za-z0-9_./+-]*[A-Za-z0-9_])")
  message(FATAL_ERROR "THIRD-PARTY-NOTICES points to ${CMAKE_MATCH_1}, a file of the build machine")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
