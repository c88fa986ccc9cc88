zuf_fuzz(tga SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tga/fuzz_tga.cpp DEPS imaging)
