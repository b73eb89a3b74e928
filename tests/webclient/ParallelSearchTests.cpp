// The search that keeps delimiter lines out of a multipart body, above all at slice boundaries.
#include <string>

#include <gtest/gtest.h>

#include "LUMPublishCommon/webclient/KORLUMParallelSearch.h"

TEST(ParallelSearch, FindsTheNeedleWhereverItLiesForEverySliceCount) {
  const std::string needle = "\r\n--boundary";
  for (unsigned slices = 1; slices <= 7; ++slices) {
    for (const std::size_t size : {needle.size(), needle.size() + 1, 97ul}) {
      // Every place the needle can start, so each slice boundary is crossed at every offset.
      for (std::size_t at = 0; at + needle.size() <= size; ++at) {
        std::string haystack(size, '-');
        haystack.replace(at, needle.size(), needle);
        ASSERT_TRUE(KORLUMContains(haystack, needle, slices)) << slices << " slices, size " << size << ", at " << at;
        // One byte of it changed: the near miss is not a match.
        haystack[at + needle.size() - 1] = 'x';
        ASSERT_FALSE(KORLUMContains(haystack, needle, slices)) << slices << " slices, size " << size << ", at " << at;
      }
    }
    EXPECT_FALSE(KORLUMContains(needle.substr(1), needle, slices));
    EXPECT_FALSE(KORLUMContains("", needle, slices));
  }
  EXPECT_TRUE(KORLUMContains("abc", "", 3));
  EXPECT_TRUE(KORLUMContains(needle, needle, 0));  // no slices asked: searched as one
}
