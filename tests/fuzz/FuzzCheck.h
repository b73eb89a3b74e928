#pragma once
#include <cstdio>
#include <cstdlib>

// Stops the fuzzer with a finding when an invariant does not hold.
inline void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}
