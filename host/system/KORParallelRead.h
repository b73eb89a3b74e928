#pragma once
#include <cstddef>
#include <cstdint>

// Reads `size` bytes at `offset` of a regular file into `buffer`, in several threads for large
// reads: filling a large fresh buffer is dominated by its first-touch page faults, which
// several cores take much faster than one, and which huge pages (asked for on the buffer before
// it is touched) make 512 times fewer. Answers the bytes read, or -1 on an error.
long long KORParallelRead(int fd, void* buffer, std::size_t size, std::uint64_t offset);
