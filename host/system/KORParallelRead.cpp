#include "KORParallelRead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kSliceThreshold = 16u << 20;  // below this one thread is as fast
// Filling fresh memory (the kernel zeroing each page, then the copy) scales to about 8 cores.
constexpr unsigned kMaxThreads = 8;
constexpr std::size_t kHugePage = 2u << 20;

long long ReadRange(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;  // end of file
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

}  // namespace

void KORAdviseHugePages(void* buffer, std::size_t size) {
  const auto address = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t begin = (address + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (address + size) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

long long KORParallelRead(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  char* out = static_cast<char*>(buffer);
  const unsigned threads = std::min(kMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
  if (size < kSliceThreshold) return ReadRange(fd, out, size, offset);
  KORAdviseHugePages(out, size);
  if (threads == 1) return ReadRange(fd, out, size, offset);

  // Slices end on huge-page boundaries of the address space, so no two threads fault in the same
  // page; each thread reads its own. A short slice means the file ended (or shrank) there, so only
  // the bytes up to the first short slice count.
  const auto address = reinterpret_cast<std::uintptr_t>(out);
  std::vector<std::size_t> bounds(threads + 1, size);
  bounds[0] = 0;
  for (unsigned i = 1; i < threads; ++i) {
    const std::uintptr_t end = (address + i * (size / threads) + kHugePage - 1) & ~(kHugePage - 1);
    bounds[i] = std::clamp<std::size_t>(end - address, bounds[i - 1], size);
  }
  std::vector<long long> got(threads, 0);
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) {
    const std::size_t begin = bounds[i];
    const std::size_t length = bounds[i + 1] - begin;
    if (length == 0) continue;
    const auto read = [&, i, begin, length] { got[i] = ReadRange(fd, out + begin, length, offset + begin); };
    try {
      workers.emplace_back(read);
    } catch (const std::system_error&) {
      read();  // no thread to be had: this slice is read here
    }
  }
  for (auto& w : workers) w.join();

  long long total = 0;
  for (unsigned i = 0; i < threads; ++i) {
    if (got[i] < 0) return -1;
    total += got[i];
    if (static_cast<std::size_t>(got[i]) < bounds[i + 1] - bounds[i]) break;
  }
  return total;
}
