zuf_fuzz(exif SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/exif/fuzz_exif.cpp DEPS imaging JPEG::JPEG)
