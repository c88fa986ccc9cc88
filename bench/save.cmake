zuf_bench(save DEPS foundation)
