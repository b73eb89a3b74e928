/*
 * Lowers the process's file size limit and puts the old one back.
 */
#include "tests/support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &_Saved), 0);
  _SavedHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = _Saved;
  // Only the soft limit changes, so it can be raised again without privileges.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0) << "the limit on the size of files was not set";
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &_Saved);
  std::signal(SIGXFSZ, _SavedHandler);
}
