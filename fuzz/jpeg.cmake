zuf_fuzz(jpeg SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/jpeg/fuzz_jpeg.cpp DEPS imaging JPEG::JPEG)
