zuf_fuzz(layout_item SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout_item/fuzz_layout_item.cpp
         DEPS layout)
