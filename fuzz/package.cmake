zuf_fuzz(package SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/package/fuzz_package.cpp DEPS sdk)
