/*
 * Compares the number of counted objects before and after a test and reports growth as a failure
 * at the test's own source position.
 */
#include "tests/support/LiveObjectCheck.h"

#include <sstream>

#include "host/objectmodel/KORLiveObjects.h"

void LiveObjectCheck::OnTestStart(const testing::TestInfo&) { _AtStart = KORLiveObjects::Count(); }

void LiveObjectCheck::OnTestEnd(const testing::TestInfo& info) {
  const std::size_t now = KORLiveObjects::Count();
  // A lower count passes: a test may release what an earlier one left.
  if (now <= _AtStart) return;
  std::ostringstream names;
  for (const auto& name : KORLiveObjects::Describe()) names << ' ' << name;
  ADD_FAILURE_AT(info.file(), info.line()) << info.test_suite_name() << '.' << info.name() << " left "
                                           << (now - _AtStart) << " counted object(s) alive:" << names.str();
}
