# A camera set opened and saved again through the document, below its windows.
zuf_fuzz(camera_set SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/camera_set/fuzz_camera_set.cpp DEPS editor)
target_compile_definitions(fuzz_camera_set PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
