# Transport, core and controller: the Art-Net engine on Boost.Asio.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED)

target_sources(zelartnet PRIVATE
  "${CMAKE_CURRENT_LIST_DIR}/art_net_udp_service.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/art_net_core.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/art_net_core_poll.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/poll_responder.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/controller.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/engine_share.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/ipv4_address.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/process_core.cpp")

# Which build of the engine this is: the DLLs of one process share one engine
# only when they carry the same build (process_core.h). Its sources, the
# compiler, the flags and Boost decide the layouts; a change to a source
# configures anew.
file(GLOB_RECURSE _zel_engine_files LIST_DIRECTORIES false
     "${CMAKE_CURRENT_LIST_DIR}/*.h" "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
list(FILTER _zel_engine_files EXCLUDE REGEX "/(tests|bench|fuzz)/")
string(TOUPPER "${CMAKE_BUILD_TYPE}" _zel_config)
set(_zel_engine_id "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_SIZEOF_VOID_P} "
                   "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_zel_config}} ${Boost_VERSION}")
foreach(f IN LISTS _zel_engine_files)
  file(SHA256 "${f}" _zel_hash)
  string(APPEND _zel_engine_id " ${_zel_hash}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zel_engine_files})
string(SHA256 _zel_engine_id "${_zel_engine_id}")
string(SUBSTRING "${_zel_engine_id}" 0 16 _zel_engine_id)
set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/process_core.cpp" APPEND PROPERTY
             COMPILE_DEFINITIONS "ZEL_ENGINE_BUILD_ID=\"${_zel_engine_id}\"")
target_link_libraries(zelartnet PUBLIC Boost::headers Threads::Threads)
# Asio's handler fences are invisible to ThreadSanitizer, which GCC points out in
# every file that runs a handler; the locks around them are what TSan checks.
# Targets that run Asio handlers themselves get the same.
string(FIND "${CMAKE_CXX_FLAGS}" "-fsanitize=thread" zel_engine_tsan)
function(zel_engine_asio_target target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT zel_engine_tsan EQUAL -1)
    target_compile_options(${target} PRIVATE -Wno-tsan)
  endif()
endfunction()
zel_engine_asio_target(zelartnet)
if(WIN32)
  target_compile_definitions(zelartnet PUBLIC _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)
  target_link_libraries(zelartnet PUBLIC ws2_32 mswsock)
endif()

if(ZEL_BUILD_TESTS AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Every test binds UDP port 6454: run through scripts/in-netns.sh, one at a time.
  # Linux only: the tests read /proc, make network namespaces and use BSD sockets.
  add_executable(artnet_engine_tests
    "${CMAKE_CURRENT_LIST_DIR}/tests/controller_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/controller_tshark_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/core_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/core_source_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/engine_broadcast_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/engine_ola_peer_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/engine_slow_link_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/poll_answer_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/poll_interface_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/udp_service_test.cpp")
  target_link_libraries(artnet_engine_tests PRIVATE zel::artnet GTest::gtest_main)
  zel_warnings(artnet_engine_tests)
  zel_engine_asio_target(artnet_engine_tests)
  gtest_discover_tests(artnet_engine_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES RESOURCE_LOCK port6454)
endif()

if(ZEL_BUILD_TESTS)
  # The same engine on every platform it ships for; runs under Wine for Windows.
  add_executable(artnet_engine_portable_tests "${CMAKE_CURRENT_LIST_DIR}/tests/udp_portable_test.cpp")
  target_link_libraries(artnet_engine_portable_tests PRIVATE zel::artnet GTest::gtest_main)
  zel_warnings(artnet_engine_portable_tests)
  zel_engine_asio_target(artnet_engine_portable_tests)
  gtest_discover_tests(artnet_engine_portable_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES RESOURCE_LOCK port6454)
endif()

if(ZEL_BUILD_BENCHMARKS AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Prints figures; binds 6454, so run it through scripts/in-netns.sh.
  add_executable(artnet_engine_benchmark "${CMAKE_CURRENT_LIST_DIR}/bench/engine_benchmark.cpp")
  target_link_libraries(artnet_engine_benchmark PRIVATE zel::artnet)
  zel_warnings(artnet_engine_benchmark)
endif()
