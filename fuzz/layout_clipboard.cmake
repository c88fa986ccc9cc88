zuf_fuzz(layout_clipboard SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout_clipboard/fuzz_layout_clipboard.cpp
         DEPS layout)
