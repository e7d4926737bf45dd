# GoogleTest for cross builds: Debian ships it prebuilt for the host only, so
# cross builds compile it from Debian's sources (package googletest, in
# /usr/src/googletest) with the cross compiler. Gives the targets that
# find_package(GTest) gives natively.
set(ZEL_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source tree used by cross builds")
if(NOT EXISTS "${ZEL_GTEST_SOURCE_DIR}/googletest/src/gtest-all.cc"
   OR NOT EXISTS "${ZEL_GTEST_SOURCE_DIR}/googlemock/src/gmock-all.cc")
  message(FATAL_ERROR "Cross builds compile GoogleTest from source, but ZEL_GTEST_SOURCE_DIR "
                      "(${ZEL_GTEST_SOURCE_DIR}) holds no googletest/ and googlemock/ sources. "
                      "Install Debian's googletest package or set ZEL_GTEST_SOURCE_DIR.")
endif()

set(_gt "${ZEL_GTEST_SOURCE_DIR}/googletest")
set(_gm "${ZEL_GTEST_SOURCE_DIR}/googlemock")

add_library(zel_gtest STATIC "${_gt}/src/gtest-all.cc")
target_include_directories(zel_gtest SYSTEM PUBLIC "${_gt}/include")
target_include_directories(zel_gtest PRIVATE "${_gt}")

add_library(zel_gtest_main STATIC "${_gt}/src/gtest_main.cc")
target_link_libraries(zel_gtest_main PUBLIC zel_gtest)

add_library(zel_gmock STATIC "${_gm}/src/gmock-all.cc")
target_include_directories(zel_gmock SYSTEM PUBLIC "${_gm}/include")
target_include_directories(zel_gmock PRIVATE "${_gm}")
target_link_libraries(zel_gmock PUBLIC zel_gtest)

add_library(zel_gmock_main STATIC "${_gm}/src/gmock_main.cc")
target_link_libraries(zel_gmock_main PUBLIC zel_gmock)

foreach(t gtest gtest_main gmock gmock_main)
  add_library(GTest::${t} ALIAS zel_${t})
endforeach()
# The older names of CMake's FindGTest.
add_library(GTest::GTest ALIAS zel_gtest)
add_library(GTest::Main ALIAS zel_gtest_main)
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)

# Test programs find MaxAPI.dll where the host's build puts it, beside maxhost.exe
# (as Max's own DLLs sit beside Max), wherever the test program itself lies.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(INSERT CMAKE_CROSSCOMPILING_EMULATOR 1 --dll-path "${CMAKE_BINARY_DIR}/host")
endif()

# Test programs start under an emulator (Wine), whose first start of a program
# can take longer than the 5 s that discovery allows by default; a slow start is
# not a failing suite. A timeout given by the caller still wins.
if(CMAKE_CROSSCOMPILING_EMULATOR AND COMMAND gtest_discover_tests)
  function(gtest_discover_tests target)
    _gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${ARGN})
  endfunction()
endif()
