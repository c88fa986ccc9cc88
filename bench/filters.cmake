zuf_bench(filters DEPS filters Qt6::Gui)
zuf_bench_opencv(filters)
