# The message alone (app/SingleInstanceMessage.cpp), without the application around it.
zuf_fuzz(handover SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/handover/fuzz_handover.cpp
         ${PROJECT_SOURCE_DIR}/app/SingleInstanceMessage.cpp DEPS Qt6::Core)
target_include_directories(fuzz_handover PRIVATE ${PROJECT_SOURCE_DIR})
