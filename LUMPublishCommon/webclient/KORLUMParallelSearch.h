#pragma once
#include <cstddef>
#include <string_view>

// How many slices a search of `size` bytes is worth: 1 for what one thread searches in a few
// milliseconds, otherwise one per processor, up to 8. A cold scan of a large buffer is bound by
// memory bandwidth, which one thread cannot use alone.
unsigned KORLUMSearchSlices(std::size_t size);

// True when `needle` occurs in `haystack`. With more than one slice, the slices are searched at
// once, each on its own thread and reaching needle.size() - 1 bytes into the next, so that an
// occurrence across a slice boundary is found too. An empty needle occurs everywhere.
bool KORLUMContains(std::string_view haystack, std::string_view needle, unsigned slices);
