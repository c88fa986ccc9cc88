if(TARGET editor)
  # The sibling program's version file is read in the editor library.
  zuf_fuzz(settings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/settings/fuzz_settings.cpp DEPS editor)
endif()
