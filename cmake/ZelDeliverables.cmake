# What a build ships, from package/classes.txt alone.
#
# zel_add_external records each class it builds with its target in the global
# property ZEL_EXTERNAL_CLASSES ("<class>=<target>" entries, in the order the
# externals were made); zel_external_targets reads it back, and
# zel_add_deliverables makes the target `deliverables` from it and the list.
#
# zel_external_targets(<out var>): the targets of every external made so far.
function(zel_external_targets out)
  get_property(entries GLOBAL PROPERTY ZEL_EXTERNAL_CLASSES)
  set(targets "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[^=]*=" "" target "${entry}")
    list(APPEND targets "${target}")
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# zel_add_deliverables(CLASSES <classes.txt> [BUILD <x64|x86|macos>])
#
# The target `deliverables` builds the external of every class that the list
# names for this build (x64: Windows 64-bit, x86: Windows 32-bit, macos; by
# default the one this build makes; a build that is none of them gets no such
# target). A class that the list names for this build but that no external of
# this build makes fails the target, naming the class. scripts/release.sh and
# the macOS slices build this target only, so what ships follows the list and
# nothing else, from an empty build folder too.
function(zel_add_deliverables)
  cmake_parse_arguments(ARG "" "CLASSES;BUILD" "" ${ARGN})
  set(build "${ARG_BUILD}")
  if(NOT build)
    if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(build x64)
    elseif(WIN32)
      set(build x86)
    elseif(APPLE)
      set(build macos)
    else()
      return()
    endif()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARG_CLASSES}")
  file(STRINGS "${ARG_CLASSES}" lines REGEX "^[^#]")
  get_property(made GLOBAL PROPERTY ZEL_EXTERNAL_CLASSES)
  set(targets "")
  set(missing "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(POP_FRONT fields class)
    if(NOT build IN_LIST fields)
      continue()
    endif()
    set(target "")
    foreach(entry IN LISTS made)
      if(entry MATCHES "^([^=]*)=(.*)$" AND CMAKE_MATCH_1 STREQUAL class)
        set(target "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    if(target)
      list(APPEND targets "${target}")
    else()
      list(APPEND missing "${class}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    set(why "deliverables: ${ARG_CLASSES} lists ${missing} for the ${build} build, which makes no such external")
    message(WARNING "${why}")
    add_custom_target(deliverables
      COMMAND "${CMAKE_COMMAND}" -E echo "${why}"
      COMMAND "${CMAKE_COMMAND}" -E false
      VERBATIM)
  else()
    add_custom_target(deliverables)
  endif()
  if(targets)
    add_dependencies(deliverables ${targets})
  endif()
endfunction()
