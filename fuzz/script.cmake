zuf_fuzz(script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script/fuzz_script.cpp DEPS script)
