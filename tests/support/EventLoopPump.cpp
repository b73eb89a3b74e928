/*
 * Forwards to the main event loop, so posted work runs inside these calls.
 */
#include "tests/support/EventLoopPump.h"

#include "host/system/KOREventLoop.h"

bool PumpEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return KOREventLoop::Main().RunUntil(done, limit);
}

void PumpEventLoopOnce() { KOREventLoop::Main().RunPending(); }
