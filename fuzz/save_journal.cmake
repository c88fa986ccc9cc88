# A save's journal, an entry of the list of saves under way and names of a save's helpers' shape,
# as recovery finds them beside a frame (foundation/InterruptedSaves.cpp).
zuf_fuzz(save_journal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/save_journal/fuzz_save_journal.cpp DEPS foundation)
target_include_directories(fuzz_save_journal PRIVATE ${PROJECT_SOURCE_DIR})
