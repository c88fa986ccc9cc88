zuf_bench(layout DEPS layout imaging gdi)
