if(TARGET editor)
  zuf_bench(app DEPS editor)
  target_compile_definitions(bench_app PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
endif()
