# The wire layer: packet classes and datagram decoding, with its tests, fuzz
# target and benchmark.
set(ZEL_WIRE_SOURCES
  "${CMAKE_CURRENT_LIST_DIR}/packet.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_output.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_poll.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_poll_reply.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_timecode.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/parse_packet.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/poll_reply.cpp")
target_sources(zelartnet PRIVATE ${ZEL_WIRE_SOURCES})

if(ZEL_BUILD_TESTS)
  add_executable(artnet_wire_tests
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/packet_art_output_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/packet_art_poll_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/packet_art_poll_reply_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/packet_art_timecode_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/parse_packet_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/poll_reply_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/wire_fuzz_corpus_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/wire_tshark_test.cpp")
  target_link_libraries(artnet_wire_tests PRIVATE zel::artnet GTest::gtest_main)
  target_compile_definitions(artnet_wire_tests PRIVATE
    ZEL_FUZZ_DIR="${CMAKE_CURRENT_LIST_DIR}/fuzz")
  zel_warnings(artnet_wire_tests)
  gtest_discover_tests(artnet_wire_tests DISCOVERY_MODE PRE_TEST)
endif()

if(ZEL_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(artnet_wire_benchmark "${CMAKE_CURRENT_LIST_DIR}/bench/wire_benchmark.cpp")
  target_link_libraries(artnet_wire_benchmark PRIVATE zel::artnet benchmark::benchmark)
  zel_warnings(artnet_wire_benchmark)
endif()

if(ZEL_BUILD_FUZZERS)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The wire sources again, instrumented for coverage and the sanitizers; the
    # engine library itself stays uninstrumented for everything else.
    set(zel_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined
                       -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_library(zelartnet_wire_fuzz STATIC ${ZEL_WIRE_SOURCES})
    target_include_directories(zelartnet_wire_fuzz PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(zelartnet_wire_fuzz PRIVATE ${zel_fuzz_flags})
    zel_warnings(zelartnet_wire_fuzz)

    add_executable(parse_packet_fuzzer "${CMAKE_CURRENT_LIST_DIR}/fuzz/parse_packet_fuzzer.cpp")
    target_compile_options(parse_packet_fuzzer PRIVATE ${zel_fuzz_flags})
    target_link_options(parse_packet_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(parse_packet_fuzzer PRIVATE zelartnet_wire_fuzz)
    zel_warnings(parse_packet_fuzzer)
  else()
    message(WARNING "ZEL_BUILD_FUZZERS needs clang (libFuzzer); parse_packet_fuzzer not built")
  endif()
endif()
