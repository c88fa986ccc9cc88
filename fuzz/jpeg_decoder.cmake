zuf_fuzz(jpeg_decoder SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_decoder/fuzz_jpeg_decoder.cpp DEPS imaging JPEG::JPEG)
