zuf_bench(sdk DEPS sdk)
