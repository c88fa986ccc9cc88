zuf_fuzz(metadata SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/metadata/fuzz_metadata.cpp DEPS sdk)
