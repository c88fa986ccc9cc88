# The running instance's reading of hand-overs from its socket, pieces and all.
if(TARGET editor)
  zuf_fuzz(handover_loop SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/handover_loop/fuzz_handover_loop.cpp DEPS editor)
endif()
