zuf_fuzz(tiff SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tiff/fuzz_tiff.cpp DEPS imaging TIFF::TIFF)
