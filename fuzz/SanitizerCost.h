#pragma once
// The sanitizers' bookkeeping for the targets that open and save whole documents, whose runs
// allocate and free tens of megabytes of pictures, and for those whose runs are mostly the
// allocator's (a page's every action, a settings store's every value): freed memory is held
// back from reuse (where a use after free is caught) up to the last 64 MB freed instead of 256,
// and each allocation keeps the ten innermost frames of its stack instead of thirty. That gives
// about one and a half times the inputs per second. Included by one file of each such target;
// a run's own ASAN_OPTIONS still come first.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64:malloc_context_size=10"; }
