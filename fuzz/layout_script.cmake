zuf_fuzz(layout_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout_script/fuzz_layout_script.cpp DEPS sdk)
