# Recovery of cut-off saves (foundation/InterruptedSaves.cpp) over what a real save cut before
# one of its steps leaves, changed as a journal or a folder from outside may change it.
zuf_fuzz(save_journal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/save_journal/fuzz_save_journal.cpp DEPS foundation)
target_include_directories(fuzz_save_journal PRIVATE ${PROJECT_SOURCE_DIR})
