#pragma once
#include <string>

// The whole of a small file, such as /proc/PID/stat or a note the host wrote; empty when it cannot
// be opened or read. Never throws: a /proc file whose process ends while it is read fails its
// read with ESRCH, which the standard file streams' iterators turn into an exception.
std::string KORReadSmallFile(const std::string& path);
