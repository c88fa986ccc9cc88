zuf_bench(codec DEPS imaging JPEG::JPEG)
