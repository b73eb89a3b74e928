#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// Every wait of a test is bounded, so that a fault ends its own test within seconds and says
// what did not happen. PumpEventLoopUntil (EventLoopPump.h) waits while turning the host's event
// loop; these wait for what another thread or another process makes true.

// Looks at `done` (soon after the start, then every 50 ms) until it holds or `limit` has passed.
// The failure reads "<what> did not happen within N s".
testing::AssertionResult WaitUntil(const std::string& what, const std::function<bool()>& done,
                                   std::chrono::milliseconds limit);

// A limit for waits on programs the machine's load slows down (a browser starting, a window
// manager answering): `limit` times the load of the last minute per processor, at least once and at
// most four times.
std::chrono::milliseconds ForLoad(std::chrono::milliseconds limit);

// "12 s", "0.3 s": a limit as a failure message gives it.
std::string Seconds(std::chrono::milliseconds limit);

// How a child process ended.
struct ChildEnd {
  int exitStatus = -1;  // -1 when it did not exit normally
  bool killed = false;  // it had not ended at the limit
};

// Reads each descriptor of `outputs` (the parent's end of a child's pipe) into its text until
// every one is at its end, then reaps the child; `onRead(i)` runs after each piece read into
// outputs[i]. At the limit the child is killed (SIGKILL), with its process group when it leads
// one, and reaped. The descriptors stay open.
ChildEnd CollectUntilExit(pid_t pid, const std::vector<std::pair<int, std::string*>>& outputs,
                          std::chrono::milliseconds limit, const std::function<void(std::size_t)>& onRead = {});

// The child's end: reaped within `limit`, else killed as above.
ChildEnd WaitForExit(pid_t pid, std::chrono::milliseconds limit);
