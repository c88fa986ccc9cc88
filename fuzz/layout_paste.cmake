zuf_fuzz(layout_paste SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout_paste/fuzz_layout_paste.cpp DEPS layout)
# The page's messages read their texts from the program's own localization file.
target_compile_definitions(fuzz_layout_paste PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
