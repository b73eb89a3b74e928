#pragma once
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

// A limit on the size of the files this process, and the children it starts then, may write, for
// the life of the object: a write past it fails (EFBIG) as one on a full disk does (ENOSPC), so a
// test can fill the disk without one. SIGXFSZ is ignored meanwhile, so the write fails instead of
// ending the process.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::uint64_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit _Saved{};
  void (*_SavedHandler)(int) = SIG_DFL;
};
