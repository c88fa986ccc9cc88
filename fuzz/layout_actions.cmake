zuf_fuzz(layout_actions SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout_actions/fuzz_layout_actions.cpp
         DEPS layout)
# The page's context menu reads its texts from the program's own localization file.
target_compile_definitions(fuzz_layout_actions PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
