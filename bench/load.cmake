zuf_bench(load DEPS imaging gdi)
