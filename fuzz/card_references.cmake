# A memory card's camera reference files, found and read through the document.
if(TARGET editor)
  zuf_fuzz(card_references SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/card_references/fuzz_card_references.cpp
           DEPS editor)
  target_compile_definitions(fuzz_card_references PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
endif()
