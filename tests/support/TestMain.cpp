/*
 * Starts gtest with the leak check added; the listener list owns the appended object.
 */
#include <gtest/gtest.h>

#include "tests/support/LiveObjectCheck.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new LiveObjectCheck);
  return RUN_ALL_TESTS();
}
