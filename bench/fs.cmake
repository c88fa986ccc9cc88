zuf_bench(fs DEPS platform)
