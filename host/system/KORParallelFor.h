#pragma once
#include <cstddef>
#include <functional>

// Runs work(0) .. work(count - 1), each once, on up to `threads` threads, the calling thread
// among them, and returns when all are done. Jobs are taken in index order, so a caller that
// puts the longest first gets the best balance. When no thread can be started the calling
// thread does all of it. `work` must not throw; it writes its result to a place of its own index,
// so the results do not depend on the number of threads.
void KORParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

// The number of threads the machine runs at once (at least 1).
unsigned KORMachineThreads();
