# The document's open and save roads live in the editor library; they run below its windows.
zuf_fuzz(page_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/page_script/fuzz_page_script.cpp DEPS editor)
target_compile_definitions(fuzz_page_script PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
