# Boost for the MinGW-w64 cross builds. Boost is header-only for what we use.
# Debian ships its headers for the host in /usr/include, which must never be on a
# cross include path (glibc headers would shadow MinGW's), so the build gets a
# directory holding nothing but a link to the boost/ folder. ZEL_BOOST_HEADERS may
# point at another boost/ folder.
set(ZEL_BOOST_HEADERS "/usr/include/boost" CACHE PATH "Boost header folder (the one holding version.hpp)")
if(EXISTS "${ZEL_BOOST_HEADERS}/version.hpp")
  set(_zel_boost_root "${CMAKE_BINARY_DIR}/boost-headers")
  if(NOT EXISTS "${_zel_boost_root}/boost/version.hpp")
    file(MAKE_DIRECTORY "${_zel_boost_root}")
    file(CREATE_LINK "${ZEL_BOOST_HEADERS}" "${_zel_boost_root}/boost" SYMBOLIC COPY_ON_ERROR)
  endif()
  # FindBoost takes these as given; the config-file package in /usr/lib is the
  # host's and is skipped.
  set(Boost_INCLUDE_DIR "${_zel_boost_root}" CACHE PATH "Boost headers for the cross build")
  set(Boost_NO_BOOST_CMAKE ON)
  set(Boost_NO_SYSTEM_PATHS ON)
  list(APPEND CMAKE_FIND_ROOT_PATH "${_zel_boost_root}")
  set(BOOST_ROOT "${_zel_boost_root}")
endif()
