# A background picture's working copy written from the rows a reader hands out, against the one
# the whole road writes.
zuf_fuzz(work_copy SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/work_copy/fuzz_work_copy.cpp DEPS layout)
