zuf_fuzz(usm SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/usm/fuzz_usm.cpp DEPS script)
