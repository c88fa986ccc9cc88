zuf_bench(canvas DEPS imaging gdi)
