if(TARGET editor)
  zuf_bench(editor DEPS editor)
  target_compile_definitions(bench_editor PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
endif()
