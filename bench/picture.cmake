if(TARGET editor)
  zuf_bench(picture DEPS editor)
  target_compile_definitions(bench_picture PRIVATE ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
endif()
