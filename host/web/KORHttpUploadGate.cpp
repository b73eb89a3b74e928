/*
 * Keeps one process-wide gate callback, which Set replaces and Allows asks; without one, every
 * upload is allowed.
 */
#include "host/web/KORHttpUploadGate.h"

#include <memory>
#include <mutex>

namespace {

std::mutex gateMutex;
std::shared_ptr<const KORHttpUploadGate::Gate> gate;

}  // namespace

void KORHttpUploadGate::Set(Gate next) {
  std::shared_ptr<const Gate> made = next ? std::make_shared<const Gate>(std::move(next)) : nullptr;
  std::lock_guard lock(gateMutex);
  gate = std::move(made);
}

bool KORHttpUploadGate::Allows(const std::string& address, const Body& body) {
  std::shared_ptr<const Gate> current;
  {
    std::lock_guard lock(gateMutex);
    // The copy keeps the gate alive while it runs outside the lock, so a gate may itself call Set.
    current = gate;
  }
  return !current || (*current)(address, body);
}
