/*
 * Detects the processor's level and applies the environment cap, each in the initialiser of a
 * function-local static, which C++ runs once even when several threads make the first call
 * together.
 */
#include "filters/UCCpuLevel.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

UCCpuLevel UCCpuLevelSupported() {
#if defined(__x86_64__) || defined(__i386__)
  static const UCCpuLevel level = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? UCCpuLevel::AVX2 : UCCpuLevel::SSE2;
  }();
  return level;
#else
  return UCCpuLevel::Plain;
#endif
}

UCCpuLevel UCCpuLevelInUse() {
  static const UCCpuLevel level = [] {
    UCCpuLevel best = UCCpuLevelSupported();
    const char* forced = std::getenv("ZUF_CPU");
    if (!forced) return best;
    // The name must match exactly, and the enum order does the capping: with SSE2 as best, "avx2"
    // still gives SSE2 while "plain" gives Plain.
    for (UCCpuLevel l : {UCCpuLevel::Plain, UCCpuLevel::SSE2, UCCpuLevel::AVX2})
      if (std::strcmp(forced, UCCpuLevelName(l)) == 0) return l < best ? l : best;
    return best;
  }();
  return level;
}

const char* UCCpuLevelName(UCCpuLevel level) {
  switch (level) {
    case UCCpuLevel::SSE2: return "sse2";
    case UCCpuLevel::AVX2: return "avx2";
    default: return "plain";
  }
}
