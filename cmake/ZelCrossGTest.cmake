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

# Under an emulator (Wine) each test program runs its whole suite in one
# process, the test "<target>.suite", and every case is a ctest test of its own
# that reports its result from that run (scripts/gtest-suite.sh). Wine then
# starts each program twice (discovery and the run) instead of once per case,
# and ctest still lists and reports every case. RESOURCE_LOCK goes to the run,
# where the program's sockets are open; the cases get the other properties.
if(CMAKE_CROSSCOMPILING_EMULATOR AND COMMAND gtest_discover_tests)
  get_filename_component(ZEL_GTEST_SUITE "${CMAKE_CURRENT_LIST_DIR}/../scripts/gtest-suite.sh" REALPATH)
  # The whole suite's limit, for ctest, and the emulator's own, a little sooner,
  # so a program that hangs still shows what it printed.
  set(ZEL_GTEST_SUITE_TIMEOUT 300 CACHE STRING "Seconds a test program may take for its whole suite under the emulator")

  function(gtest_discover_tests target)
    set(options NO_PRETTY_TYPES NO_PRETTY_VALUES)
    set(one_value TEST_PREFIX TEST_SUFFIX WORKING_DIRECTORY TEST_LIST DISCOVERY_TIMEOUT
                  XML_OUTPUT_DIR DISCOVERY_MODE TEST_FILTER)
    set(multi_value EXTRA_ARGS PROPERTIES)
    cmake_parse_arguments(PARSE_ARGV 1 arg "${options}" "${one_value}" "${multi_value}")

    set(passed_on)
    foreach(o IN LISTS options)
      if(arg_${o})
        list(APPEND passed_on ${o})
      endif()
    endforeach()
    foreach(o IN LISTS one_value ITEMS EXTRA_ARGS)
      if(DEFINED arg_${o} AND NOT o STREQUAL "DISCOVERY_TIMEOUT")
        list(APPEND passed_on ${o} ${arg_${o}})
      endif()
    endforeach()

    set(run_properties)
    set(case_properties)
    list(LENGTH arg_PROPERTIES n)
    set(i 0)
    while(i LESS n)
      math(EXPR j "${i} + 1")
      list(GET arg_PROPERTIES ${i} key)
      list(GET arg_PROPERTIES ${j} value)
      if(key STREQUAL "RESOURCE_LOCK")
        list(APPEND run_properties ${key} ${value})
      else()
        list(APPEND case_properties ${key} ${value})
      endif()
      math(EXPR i "${i} + 2")
    endwhile()

    set(log "${CMAKE_CURRENT_BINARY_DIR}/${target}.suite.log")
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine_run)
    list(SUBLIST CMAKE_CROSSCOMPILING_EMULATOR 1 -1 wine_options)
    math(EXPR emulator_timeout "${ZEL_GTEST_SUITE_TIMEOUT} - 20")
    add_test(NAME ${target}.suite
             COMMAND "${ZEL_GTEST_SUITE}" run "${log}"
                     "${wine_run}" --timeout ${emulator_timeout} ${wine_options} "$<TARGET_FILE:${target}>")
    set_tests_properties(${target}.suite PROPERTIES
      FIXTURES_SETUP ${target}.suite
      TIMEOUT ${ZEL_GTEST_SUITE_TIMEOUT}
      ${run_properties})

    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
                 "${ZEL_GTEST_SUITE};case;${log};${CMAKE_CROSSCOMPILING_EMULATOR}")
    _gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${passed_on}
                          PROPERTIES FIXTURES_REQUIRED ${target}.suite ${case_properties})
  endfunction()
endif()
