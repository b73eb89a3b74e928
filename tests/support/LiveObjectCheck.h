#pragma once
#include <gtest/gtest.h>

// Fails every test that leaves a counted host object alive (process-lifetime objects excepted).
class LiveObjectCheck : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& info) override;
  void OnTestEnd(const testing::TestInfo& info) override;

 private:
  std::size_t _AtStart = 0;
};
