if(TARGET editor)
  zuf_fuzz(package_road SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/package_road/fuzz_package_road.cpp DEPS editor)
  # The program's own localization file and artwork.
  target_compile_definitions(fuzz_package_road PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
endif()
