#pragma once
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "devserver/Fault.h"

namespace devserver {

// The fault switches by path, settable while the server runs, and the stop signal that ends every
// wait a fault causes. Thread-safe.
class FaultTable {
 public:
  void set(const std::string& path, Fault fault);
  void clear();
  // The fault for this path, counting one use of it; none when no switch is set.
  std::optional<Fault> take(const std::string& path);

  // Waits up to the duration; answers false when the server stops meanwhile.
  bool waitFor(std::chrono::milliseconds duration);
  // Waits until the server stops.
  void waitForStop();
  void signalStop();
  bool stopping() const;

 private:
  mutable std::mutex _Mutex;
  std::condition_variable _StopSignal;
  std::map<std::string, Fault> _Faults;
  bool _Stopping = false;
};

}  // namespace devserver
