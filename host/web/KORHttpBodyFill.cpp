#include "host/web/KORHttpBodyFill.h"

#include <algorithm>
#include <system_error>

#include "host/system/KORParallelRead.h"

namespace {

// The first block goes before the request, so it is small; the next ones are read on several cores
// (KORParallelRead) and start large: every block costs the threads that read and search it, and
// they cost more than the waits of a sender a block behind.
constexpr std::uint64_t kFirstBlock = 1u << 20;
constexpr std::uint64_t kSecondBlock = 32u << 20;
constexpr std::uint64_t kLargestBlock = 256u << 20;
constexpr std::uintptr_t kHugePage = 2u << 20;

// A block of about `planned` bytes after `done` bytes of the part, ending on a huge page of the
// address space when that keeps most of it (so that no two blocks fault in the same one).
std::uint64_t BlockAt(const char* part, std::uint64_t done, std::uint64_t count, std::uint64_t planned) {
  const auto begin = reinterpret_cast<std::uintptr_t>(part + done);
  const std::uintptr_t end = (begin + planned) & ~(kHugePage - 1);
  const std::uint64_t size = end > begin && end - begin >= planned / 2 ? end - begin : planned;
  return std::min(size, count - done);
}

}  // namespace

KORHttpBodyFill::KORHttpBodyFill(std::uint64_t length, char* part, std::uint64_t partFrom, std::uint64_t partCount,
                                 KORHttpBodyFiller& filler)
    : _Length(length), _Part(part), _PartFrom(partFrom), _PartCount(partCount), _Filler(filler), _Ready(partFrom) {}

KORHttpBodyFill::~KORHttpBodyFill() { Stop(); }

bool KORHttpBodyFill::Start() {
  KORAdviseHugePages(_Part, static_cast<std::size_t>(_PartCount));
  Run(kFirstBlock, true);
  if (Failed() || _Done == _PartCount) return !Failed();
  try {
    _Thread = std::thread([this] { Run(kSecondBlock, false); });
  } catch (const std::system_error&) {
    Run(kSecondBlock, false);
  }
  return !Failed();
}

void KORHttpBodyFill::Stop() {
  _Stop.store(true);
  if (_Thread.joinable()) _Thread.join();
}

std::uint64_t KORHttpBodyFill::WaitBeyond(std::uint64_t have, std::chrono::milliseconds limit) {
  std::unique_lock lock(_Mutex);
  _Changed.wait_for(lock, limit, [&] { return Ready() > have || Failed(); });
  return Ready();
}

void KORHttpBodyFill::Publish(std::uint64_t ready, bool failed) {
  {
    std::lock_guard lock(_Mutex);
    if (failed) _Failed.store(true, std::memory_order_release);
    else _Ready.store(ready, std::memory_order_release);
  }
  _Changed.notify_all();
}

void KORHttpBodyFill::Run(std::uint64_t planned, bool once) {
  if (_PartCount == 0) return Publish(_Length, false);
  while (_Done < _PartCount) {
    if (_Stop.load()) return;
    const std::uint64_t block = BlockAt(_Part, _Done, _PartCount, planned);
    if (_Filler.Fill(_Part + _Done, block) != 0) return Publish(0, true);
    _Done += block;
    planned = std::min(planned * 2, kLargestBlock);
    // The bytes after the part become ready with its last block.
    Publish(_Done == _PartCount ? _Length : _PartFrom + _Done, false);
    if (once) return;
  }
}
