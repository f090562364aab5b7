#pragma once
// Callgrind's start/stop/dump marks around the timed frames, so instruction counts
// cover only them; no-ops where valgrind's header is not installed.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#endif
