if(TARGET editor)
  zuf_bench(dialogs DEPS editor)
  target_compile_definitions(bench_dialogs PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
endif()
