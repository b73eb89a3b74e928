#include "LUMPublishCommon/webclient/KORLUMParallelSearch.h"

#include <string.h>  // memmem

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kOneThreadSize = 16u << 20;
constexpr unsigned kMaxSlices = 8;

bool ContainsHere(std::string_view haystack, std::string_view needle) {
  return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

}  // namespace

unsigned KORLUMSearchSlices(std::size_t size) {
  if (size < kOneThreadSize) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxSlices);
}

bool KORLUMContains(std::string_view haystack, std::string_view needle, unsigned slices) {
  if (needle.empty()) return true;
  if (haystack.size() < needle.size()) return false;
  // A slice shorter than the needle would only repeat its neighbour's work.
  slices = static_cast<unsigned>(std::clamp<std::size_t>(haystack.size() / needle.size(), 1, std::max(slices, 1u)));
  if (slices == 1) return ContainsHere(haystack, needle);

  const std::size_t step = haystack.size() / slices;
  std::vector<char> found(slices, 0);  // one flag per thread, no sharing of a bool vector's words
  std::vector<std::thread> workers;
  workers.reserve(slices);
  for (unsigned i = 0; i < slices; ++i) {
    const std::size_t begin = i * step;
    const std::size_t end = i + 1 == slices ? haystack.size() : std::min(haystack.size(), (i + 1) * step + needle.size() - 1);
    const auto search = [&, i, begin, end] { found[i] = ContainsHere(haystack.substr(begin, end - begin), needle); };
    try {
      workers.emplace_back(search);
    } catch (const std::system_error&) {
      search();  // no thread to be had: this slice is searched here
    }
  }
  for (auto& worker : workers) worker.join();
  return std::find(found.begin(), found.end(), 1) != found.end();
}
