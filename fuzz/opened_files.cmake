# The files a start's command line and a drop onto the main window name (app/OpenedFiles.cpp),
# without the application around them.
zuf_fuzz(opened_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/opened_files/fuzz_opened_files.cpp
         ${PROJECT_SOURCE_DIR}/app/OpenedFiles.cpp DEPS foundation Qt6::Core)
target_include_directories(fuzz_opened_files PRIVATE ${PROJECT_SOURCE_DIR})
