#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/frame/window/KORFrmJournal.h"
#include "tests/support/ScopedEnv.h"

// A frame in its first state for each test, with the scripted web viewer, and emptied again
// after (the registered panel goes with its controller, posted work runs).
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The journal entries of one kind, in order.
  static std::vector<KORFrmJournal::Entry> Journal(KORFrmJournal::Kind kind);

 private:
  std::unique_ptr<ScopedEnv> _Viewer;
};
