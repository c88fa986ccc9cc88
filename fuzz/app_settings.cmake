# The program's reading of its own settings values and recent files from the user store.
if(TARGET editor)
  zuf_fuzz(app_settings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_settings/fuzz_app_settings.cpp DEPS editor)
endif()
