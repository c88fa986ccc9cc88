# Each picture reader is compared with another decoder of the same file: Qt, libjpeg, libtiff.
zuf_fuzz(bmp SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bmp/fuzz_bmp.cpp DEPS imaging Qt6::Gui)
