zuf_fuzz(eff SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/eff/fuzz_eff.cpp DEPS imaging JPEG::JPEG)
