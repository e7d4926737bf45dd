# zel_macos_bundle(<target> <class> <entry> <kind>): makes an external the
# loadable bundle <class>.mxo that Max looks for, with the Info.plist and
# PkgInfo of Cycling '74's max-sdk-base (read where they lie,
# ZEL_MAX_SDK_SCRIPT_DIR, default ../shared/sdk/max-sdk-base-script/script).
#
# Against the SDK, the link hides nothing: the Max names are left undefined
# one by one (the response file of cmake/ZelMaxSdk.cmake), never with
# "-undefined dynamic_lookup", so a misspelt or foreign name fails the link;
# only the entry point is exported, which keeps libc++ (linked in statically)
# and operator new/delete inside the bundle. Against our stand-in host the
# names are the host's, and only there are they looked up at load.
get_filename_component(_zel_default_script "${CMAKE_CURRENT_LIST_DIR}/../../shared/sdk/max-sdk-base-script/script" ABSOLUTE)
set(ZEL_MAX_SDK_SCRIPT_DIR "${_zel_default_script}" CACHE PATH
    "max-sdk-base's script/ folder (Info.plist.in and PkgInfo of a Max bundle)")

function(zel_macos_bundle target class entry kind)
  if(ZEL_MACOS_DIRECT_LINK)
    set(ld "")
  else()
    set(ld "-Wl,")
  endif()
  set(plist "${ZEL_MAX_SDK_SCRIPT_DIR}/Info.plist.in")
  set(pkginfo "${ZEL_MAX_SDK_SCRIPT_DIR}/PkgInfo")
  foreach(file "${plist}" "${pkginfo}")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} is missing: set ZEL_MAX_SDK_SCRIPT_DIR to max-sdk-base's script/ folder")
    endif()
  endforeach()
  # The template's fields, filled in here: CMake would take them from the
  # variables of the directory, which a function cannot set.
  set(MACOSX_BUNDLE_EXECUTABLE_NAME "${class}")
  set(AUTHOR_DOMAIN "net.zel")
  set(BUNDLE_IDENTIFIER "${class}")
  set(PACKAGE_VERSION "${PROJECT_VERSION}")
  set(COPYRIGHT_STRING "zel.artnet")
  set(EXCLUDE_FROM_COLLECTIVES "no")
  set(filled "${CMAKE_CURRENT_BINARY_DIR}/${target}.Info.plist.in")
  configure_file("${plist}" "${filled}")
  set_target_properties(${target} PROPERTIES
    BUNDLE ON
    BUNDLE_EXTENSION "mxo"
    MACOSX_BUNDLE_INFO_PLIST "${filled}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy "${pkginfo}" "$<TARGET_BUNDLE_CONTENT_DIR:${target}>/PkgInfo"
    VERBATIM)
  target_link_options(${target} PRIVATE "SHELL:${ld}-exported_symbol ${ld}_${entry}")
  if(kind STREQUAL "STANDIN" OR NOT TARGET zel::max_sdk)
    target_link_options(${target} PRIVATE "SHELL:${ld}-undefined ${ld}dynamic_lookup")
  endif()
endfunction()
