if(TARGET editor)
  zuf_fuzz(frameset SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frameset/fuzz_frameset.cpp DEPS editor)
endif()
