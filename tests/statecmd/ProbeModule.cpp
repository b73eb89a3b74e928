// A module that does nothing but say, when built as the intruder, that its code ran: the loader
// tests plant it where only a trusted module may be loaded from.
#include <cstdlib>

namespace {

const bool ran = [] {
#if LUM_PROBE_INTRUDER
  ::setenv("LUM_INTRUDER_RAN", "1", 1);
#endif
  return true;
}();

}  // namespace

extern "C" __attribute__((visibility("default"))) int LUMProbeRan() { return ran ? 1 : 0; }
