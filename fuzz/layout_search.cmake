# The SDK's search for layouts over a folder of scripts the input makes.
zuf_fuzz(layout_search SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout_search/fuzz_layout_search.cpp DEPS sdk)
