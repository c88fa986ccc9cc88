#pragma once
// The instruction set the pixel kernels run with, chosen once per process: the best the processor
// has, capped by ZUF_CPU ("plain", "sse2" or "avx2") so that tests and benchmarks can force the
// slower paths. Every level gives the same bits; only the speed differs.

enum class UCCpuLevel { Plain = 0, SSE2 = 1, AVX2 = 2 };

// The best level this processor runs (x86-64 always has SSE2; elsewhere only Plain).
UCCpuLevel UCCpuLevelSupported();
// The level in use: the supported one, capped by ZUF_CPU when it names a lower level. An unknown
// value is ignored. Read once, on the first call.
UCCpuLevel UCCpuLevelInUse();
// "plain", "sse2" or "avx2".
const char* UCCpuLevelName(UCCpuLevel level);
