target_sources(zelartnet PRIVATE "${CMAKE_CURRENT_LIST_DIR}/placeholder.cpp")
