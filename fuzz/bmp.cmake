zuf_fuzz(bmp SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bmp/fuzz_bmp.cpp DEPS imaging)
