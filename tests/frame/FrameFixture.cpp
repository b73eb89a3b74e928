/*
 * Runs each frame test between two resets of the test controls, under the scripted viewer setting,
 * and picks journal entries by kind.
 */
#include "tests/frame/FrameFixture.h"

#include "host/frame/KORFrmTestControls.h"
#include "tests/support/EventLoopPump.h"

void FrameTest::SetUp() {
  _Viewer = std::make_unique<ScopedEnv>("KOR_URL_VIEWER", "scripted");
  KORFrmTestControls::Reset();
}

void FrameTest::TearDown() {
  KORFrmTestControls::Reset();
  PumpEventLoopOnce();
  // Goes last, so work run by the pump still has the setting.
  _Viewer.reset();
}

std::vector<KORFrmJournal::Entry> FrameTest::Journal(KORFrmJournal::Kind kind) {
  std::vector<KORFrmJournal::Entry> entries;
  for (auto& e : KORFrmJournal::Entries())
    if (e.kind == kind) entries.push_back(e);
  return entries;
}
