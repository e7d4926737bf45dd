# cmake -DSOURCE_DIR=<package sources> -DWORK_DIR=<scratch folder> -DVERSION=<version> -P assembly_test.cmake
#
# Assembles the package into a scratch folder (without deliverables: only the
# package's own files are checked here) and fails unless every patch, page and
# sample of the sources lies in the folder Max reads it from, unchanged.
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
foreach(pattern help/*.maxhelp docs/refpages/*.maxref.xml examples/*.maxpat examples/*.dmxp extras/*.maxpat)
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
file(REMOVE_RECURSE "${WORK_DIR}")
