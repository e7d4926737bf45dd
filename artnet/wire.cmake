# The wire layer: packet classes and datagram decoding.
target_sources(zelartnet PRIVATE
  "${CMAKE_CURRENT_LIST_DIR}/packet.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_output.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_poll.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_poll_reply.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_timecode.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/parse_packet.cpp")

if(ZEL_BUILD_TESTS)
  add_executable(artnet_wire_tests
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/packet_art_output_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/packet_art_poll_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/packet_art_poll_reply_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/packet_art_timecode_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/parse_packet_test.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/tests/wire/wire_tshark_test.cpp")
  target_link_libraries(artnet_wire_tests PRIVATE zel::artnet GTest::gtest_main)
  zel_warnings(artnet_wire_tests)
  gtest_discover_tests(artnet_wire_tests DISCOVERY_MODE PRE_TEST)
endif()
