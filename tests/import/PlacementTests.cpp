// Placements as imported files give them: any rotation, a uniform scale, a mirror as a scale of -1.
#include <gtest/gtest.h>

#include "host/plm/KORPLMPlacement.h"

namespace {

TEST(ImportPlacement, AMirrorIsARotationAndANegativeScale) {
  // Mirrored in X: not a rotation (its determinant is -1), so -1 times the rotation diag(1, -1, -1).
  const KORPLMPlacement mirror = KORPLMPlacement::FromMatrix({-1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, {0, 0, 0});
  EXPECT_EQ(mirror.Scale, -1);
  EXPECT_EQ(mirror.Rotation, (std::array<float, 9>{1, 0, 0, 0, -1, 0, 0, 0, -1}));
  const float p[3] = {2, 3, 4};
  EXPECT_EQ(mirror.Apply(p), (std::array<float, 3>{-2, 3, 4}));
  // A CAD file's half turn, with its rounding noise, is the exact matrix.
  const KORPLMPlacement half = KORPLMPlacement::FromMatrix({-1, -1.2e-16, 0, 1.2e-16, -1, 0, 0, 0, 1}, 1, {0, 0, 0});
  EXPECT_EQ(half.Rotation, (std::array<float, 9>{-1, 0, 0, 0, -1, 0, 0, 0, 1}));
  EXPECT_FALSE(half.Scaled());
}

TEST(ImportPlacement, ScaledPlacementsCompose) {
  // Inner: scale 2, then moved by (1, 0, 0). Outer: a quarter about Z, scale 3, moved by (0, 0, 5).
  const KORPLMPlacement inner = KORPLMPlacement::FromMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1}, 2, {1, 0, 0});
  const KORPLMPlacement outer = KORPLMPlacement::FromMatrix({0, -1, 0, 1, 0, 0, 0, 0, 1}, 3, {0, 0, 5});
  const KORPLMPlacement both = inner.Within(outer);
  const float p[3] = {1, 1, 1};
  const auto once = inner.Apply(p);
  EXPECT_EQ(both.Apply(p), outer.Apply(once.data()));
  EXPECT_EQ(both.Scale, 6);
  EXPECT_EQ(both.Apply(p), (std::array<float, 3>{-6, 9, 11}));
}

}  // namespace
