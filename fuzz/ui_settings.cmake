# The start-up reading of the "UISetting" switches of the localization file.
if(TARGET editor)
  zuf_fuzz(ui_settings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ui_settings/fuzz_ui_settings.cpp DEPS editor)
endif()
