# fuzz_record_gaps: the padding of every record with a field list, as clang's -Wpadded reports
# it, must be the padding in record_gaps/gaps.txt (record_gaps/check-gaps). The layout checks of
# the field lists cannot see a member that sits in an alignment gap; this sees the gap go.
add_library(fuzz_record_gaps OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/record_gaps/RecordGaps.cpp)
target_compile_options(fuzz_record_gaps PRIVATE -Wpadded -Wno-error=padded)
target_link_libraries(fuzz_record_gaps PRIVATE layout script sdk)
set_target_properties(fuzz_record_gaps PROPERTIES
  CXX_COMPILER_LAUNCHER "${CMAKE_CURRENT_SOURCE_DIR}/record_gaps/check-gaps;${CMAKE_SOURCE_DIR};${CMAKE_CURRENT_SOURCE_DIR}/record_gaps/gaps.txt")
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/record_gaps/RecordGaps.cpp APPEND PROPERTY
             OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/record_gaps/gaps.txt)
add_dependencies(fuzz_all fuzz_record_gaps)
