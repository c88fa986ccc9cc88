# The package writer, both roads: what it wrote read back by its bytes against the packing rules.
zuf_fuzz(package_write SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/package_write/fuzz_package_write.cpp DEPS sdk)
