#pragma once
#include <string>

// Runs one test of this executable in a fresh process (the test binary re-executed with a gtest
// filter and KOR_WEBCLIENT_CHILD=1), so process-wide state such as the shared client starts
// empty whatever ran before. Answers the child's exit status (-1 when it did not exit normally)
// and its combined output. A child that has not ended within a minute (more on a loaded machine)
// is killed, and its output says so.
struct ChildResult {
  int exitStatus = -1;
  std::string output;
};
ChildResult RunTestInChild(const std::string& testName);

// True inside such a child: the tests meant for a child run only there.
bool InTestChild();
