#pragma once
#include <chrono>
#include <functional>

// Pumps the host's event loop on the calling thread until `done` holds or `limit` has passed;
// answers whether `done` held.
bool PumpEventLoopUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));
// Runs what is posted to the host's event loop now.
void PumpEventLoopOnce();
