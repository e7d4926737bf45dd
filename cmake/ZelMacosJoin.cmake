# cmake -DZEL_LIPO=<llvm-lipo> -DSLICE_DIRS=<dir;dir> -DOUT_DIR=<dir> -P ZelMacosJoin.cmake
#
# For every bundle <class>.mxo of the first slice folder: copies it to
# OUT_DIR and puts there, as its executable, the slices of all folders joined
# into one universal file. A bundle missing from any slice stops the join.
list(GET SLICE_DIRS 0 first)
file(GLOB bundles RELATIVE "${first}" "${first}/*.mxo")
if(NOT bundles)
  message(FATAL_ERROR "no bundle in ${first}")
endif()
foreach(bundle IN LISTS bundles)
  string(REGEX REPLACE "\\.mxo$" "" class "${bundle}")
  set(inputs "")
  foreach(dir IN LISTS SLICE_DIRS)
    set(exe "${dir}/${bundle}/Contents/MacOS/${class}")
    if(NOT EXISTS "${exe}")
      message(FATAL_ERROR "${exe} is missing: every slice must build every bundle")
    endif()
    list(APPEND inputs "${exe}")
  endforeach()
  set(out "${OUT_DIR}/${bundle}")
  file(REMOVE_RECURSE "${out}")
  file(COPY "${first}/${bundle}" DESTINATION "${OUT_DIR}")
  file(REMOVE "${out}/Contents/MacOS/${class}")
  execute_process(COMMAND "${ZEL_LIPO}" -create ${inputs} -output "${out}/Contents/MacOS/${class}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ZEL_LIPO} could not join ${inputs}")
  endif()
  if(EXISTS "${first}/${bundle}.headers")
    file(COPY "${first}/${bundle}.headers" DESTINATION "${OUT_DIR}")
  endif()
  message(STATUS "${out}: ${class} for ${SLICE_DIRS}")
endforeach()
