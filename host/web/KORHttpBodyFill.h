#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <LUMPublishCommon/platform/KORHttpBodyFiller.h>
#include <LUMPublishCommon/platform/KORPlatformExport.h>

// A request body whose middle part a KORHttpBodyFiller writes on a thread of its own while the
// transfer sends what is ready: the bytes before the part from the start, the part block after
// block as each is written, and the bytes after it once the whole part is written. A failed
// block stops the fill there, so the bytes after it, the closing ones included, never become
// ready. The first block is small, so the first bytes go out at once; later ones are large and
// grow, so each is read in parallel. The first block is written before the transfer starts, so a body that
// fails there sends nothing at all.
//
// Threads. Start, Stop and the destructor on the sending thread; Ready, WaitBeyond and Failed
// from any thread.
class ExportedByKORPlatform KORHttpBodyFill {
 public:
  KORHttpBodyFill(std::uint64_t length, char* part, std::uint64_t partFrom, std::uint64_t partCount,
                  KORHttpBodyFiller& filler);
  ~KORHttpBodyFill();  // Stop()
  KORHttpBodyFill(const KORHttpBodyFill&) = delete;
  KORHttpBodyFill& operator=(const KORHttpBodyFill&) = delete;

  // Writes the first block and starts a thread for the rest; without a thread to be had the part
  // is filled here, before it answers. False when the fill failed before it answered.
  bool Start();
  // Asks the filler to stop after its block and waits for it.
  void Stop();

  // Bytes of the body ready from its start.
  std::uint64_t Ready() const { return _Ready.load(std::memory_order_acquire); }
  // Waits up to `limit` for more than `have` bytes to be ready, or for the fill to fail; answers
  // Ready().
  std::uint64_t WaitBeyond(std::uint64_t have, std::chrono::milliseconds limit);
  bool Failed() const { return _Failed.load(std::memory_order_acquire); }
  std::uint64_t PartFrom() const { return _PartFrom; }
  std::uint64_t PartCount() const { return _PartCount; }

 private:
  // Writes blocks, the next one of about `planned` bytes, until the part is written, a block
  // fails, Stop is asked, or after one block when `once`.
  void Run(std::uint64_t planned, bool once);
  void Publish(std::uint64_t ready, bool failed);

  const std::uint64_t _Length;
  char* const _Part;
  const std::uint64_t _PartFrom, _PartCount;
  KORHttpBodyFiller& _Filler;
  std::atomic<std::uint64_t> _Ready;
  std::atomic<bool> _Failed{false};
  std::atomic<bool> _Stop{false};
  std::mutex _Mutex;
  std::condition_variable _Changed;
  std::uint64_t _Done = 0;  // bytes of the part written; the filling thread's own once started
  std::thread _Thread;
};
