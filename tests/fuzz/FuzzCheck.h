#pragma once
#include <cstdio>
#include <cstdlib>

// In a forked reader (ImportReaderFuzz.cpp) a broken invariant ends the process with status 1,
// which its parent reports, since an abort there would pass for the library's own crash.
inline bool gFuzzCheckExits = false;

// Stops the fuzzer with a finding when an invariant does not hold.
inline void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  if (gFuzzCheckExits) std::_Exit(1);
  std::abort();
}
