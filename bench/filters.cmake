zuf_bench(filters DEPS filters Qt6::Gui)
