#pragma once
#include <cstddef>
#include <cstdint>

// Reads `size` bytes at `offset` of a regular file into `buffer`, in several threads for large
// reads: filling a large fresh buffer is dominated by its first-touch page faults, which
// several cores take much faster than one, and which huge pages (asked for on the buffer before
// it is touched) make 512 times fewer. Answers the bytes read, or -1 on an error.
long long KORParallelRead(int fd, void* buffer, std::size_t size, std::uint64_t offset);

// A fresh large buffer takes one page fault per 4 KiB page on first touch, and as many page frees
// when it goes; huge pages cut both by 512. Asks for them on the whole 2 MiB blocks inside the
// buffer, before it is touched; harmless when the kernel declines or the memory is in use.
void KORAdviseHugePages(void* buffer, std::size_t size);
