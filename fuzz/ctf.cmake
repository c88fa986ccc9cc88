# The camera thumbnail writer's output, read back by the format.
zuf_fuzz(ctf SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ctf/fuzz_ctf.cpp DEPS script JPEG::JPEG)
