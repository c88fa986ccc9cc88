zuf_fuzz(localize SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/localize/fuzz_localize.cpp DEPS foundation)
