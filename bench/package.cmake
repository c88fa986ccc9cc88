zuf_bench(package DEPS sdk)
