# Every picture writer, its file read back by readings of the target's own and libjpeg.
zuf_fuzz(picture_save SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/picture_save/fuzz_picture_save.cpp DEPS imaging JPEG::JPEG)
