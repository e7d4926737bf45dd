# The wire layer: packet classes and datagram decoding.
target_sources(zelartnet PRIVATE
  "${CMAKE_CURRENT_LIST_DIR}/packet.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_output.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_poll.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_poll_reply.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/packet_art_timecode.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/parse_packet.cpp")
