/*
 * Reads this process's descriptors and resident memory from /proc, and lists the files under a
 * folder.
 */
#include "tests/reliability/ProcessUsage.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

std::size_t OpenFileDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;  // the iterator's own
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  // statm counts in pages, the total first and the resident part second, hence the page size
  // below.
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code forms do not throw: a missing folder sets the error and the loop ends at once.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file()) names.push_back(std::filesystem::relative(it->path(), folder).string());
  // Directory order is unspecified, and callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}
