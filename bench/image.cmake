zuf_bench(image DEPS imaging gdi)
