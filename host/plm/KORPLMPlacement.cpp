/*
 * Builds, applies and chains placements, and adds up the sizes of placed meshes. FromDegrees and
 * FromMatrix set Rotated by comparing the finished float matrix with the identity, and Apply and
 * Within pick their shorter paths from that flag and Scale. Code that writes Rotation directly
 * must keep Rotated in step, or points skip the rotation. Within folds an inner placement into an
 * outer one, so a chain of assemblies needs one Apply per point.
 */
#include "host/plm/KORPLMPlacement.h"

#include <cmath>

namespace {

// Sine and cosine of an angle in degrees, exact at multiples of 90 degrees (a rotated part then
// keeps exact coordinates rather than picking up 6e-17 noise).
void SinCosDegrees(double degrees, double& s, double& c) {
  const double turns = std::fmod(degrees, 360.0);
  const double quarter = turns / 90.0;
  if (quarter == std::floor(quarter)) {
    static constexpr double sines[4] = {0, 1, 0, -1};
    // fmod keeps the sign, so -90 gives quarter -1; adding 4 before the second modulo makes k 3,
    // hence s = -1. The cosine is the sine a quarter turn further on: index (3 + 1) % 4 = 0, hence
    // c = 0.
    const int k = (static_cast<int>(quarter) % 4 + 4) % 4;
    s = sines[k];
    c = sines[(k + 1) % 4];
    return;
  }
  const double radians = turns * 3.14159265358979323846 / 180.0;
  s = std::sin(radians);
  c = std::cos(radians);
}

using Matrix = std::array<double, 9>;

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) out[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
  return out;
}

}  // namespace

KORPLMPlacement KORPLMPlacement::FromDegrees(const std::array<float, 3>& degrees, const std::array<float, 3>& translation) {
  KORPLMPlacement placement;
  placement.Translation = translation;
  double s[3], c[3];
  for (int i = 0; i < 3; ++i) SinCosDegrees(degrees[static_cast<std::size_t>(i)], s[i], c[i]);
  const Matrix x{1, 0, 0, 0, c[0], -s[0], 0, s[0], c[0]};
  const Matrix y{c[1], 0, s[1], 0, 1, 0, -s[1], 0, c[1]};
  const Matrix z{c[2], -s[2], 0, s[2], c[2], 0, 0, 0, 1};
  // The rightmost factor acts on the point first, so X turns before Y and Y before Z. Swapping
  // factors can change placements that turn about more than one axis.
  const Matrix r = Multiply(z, Multiply(y, x));
  for (std::size_t i = 0; i < 9; ++i) placement.Rotation[i] = static_cast<float>(r[i]);
  placement.Rotated = placement.Rotation != KORPLMPlacement{}.Rotation;
  return placement;
}

KORPLMPlacement KORPLMPlacement::FromMatrix(const std::array<double, 9>& rotation, double scale,
                                            const std::array<double, 3>& translation) {
  Matrix r = rotation;
  const double determinant = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                             r[2] * (r[3] * r[7] - r[4] * r[6]);
  // Negating all nine entries flips the determinant's sign, as three is odd, and negating the
  // scale too keeps s R the same: diag(-1, 1, 1) with scale 1 becomes diag(1, -1, -1) with scale
  // -1.
  if (determinant < 0) {
    for (double& v : r) v = -v;
    scale = -scale;
  }
  KORPLMPlacement placement;
  for (std::size_t i = 0; i < 9; ++i) {
    double v = r[i];
    // Snapped as a double before narrowing: the identity test below is exact, so a leftover 6e-17
    // would survive as a float and set Rotated.
    if (std::abs(v) < 1e-9) v = 0;
    else if (std::abs(std::abs(v) - 1) < 1e-9) v = v < 0 ? -1 : 1;
    placement.Rotation[i] = static_cast<float>(v);
  }
  for (std::size_t i = 0; i < 3; ++i) placement.Translation[i] = static_cast<float>(translation[i]);
  placement.Scale = std::abs(std::abs(scale) - 1) < 1e-9 ? (scale < 0 ? -1.0f : 1.0f) : static_cast<float>(scale);
  placement.Rotated = placement.Rotation != KORPLMPlacement{}.Rotation;
  return placement;
}

std::array<float, 3> KORPLMPlacement::Apply(const float* p) const {
  if (!Rotated && !Scaled()) return {p[0] + Translation[0], p[1] + Translation[1], p[2] + Translation[2]};
  if (!Rotated) return {Scale * p[0] + Translation[0], Scale * p[1] + Translation[1], Scale * p[2] + Translation[2]};
  const auto& m = Rotation;
  const float s = Scale;
  return {s * (m[0] * p[0] + m[1] * p[1] + m[2] * p[2]) + Translation[0],
          s * (m[3] * p[0] + m[4] * p[1] + m[5] * p[2]) + Translation[1],
          s * (m[6] * p[0] + m[7] * p[1] + m[8] * p[2]) + Translation[2]};
}

KORPLMPlacement KORPLMPlacement::Within(const KORPLMPlacement& outer) const {
  KORPLMPlacement out;
  out.Scale = outer.Scale * Scale;
  if (!outer.Rotated && !outer.Scaled()) {
    out.Rotation = Rotation;
    out.Rotated = Rotated;
    // The order of the sums of the translation-only assemblies: the outer offset first.
    for (std::size_t i = 0; i < 3; ++i) out.Translation[i] = outer.Translation[i] + Translation[i];
    return out;
  }
  const auto& a = outer.Rotation;
  out.Translation = outer.Apply(Translation.data());
  if (!Rotated) {
    out.Rotation = a;
  } else if (!outer.Rotated) {
    out.Rotation = Rotation;
  } else {
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c)
        out.Rotation[r * 3 + c] = a[r * 3] * Rotation[c] + a[r * 3 + 1] * Rotation[3 + c] + a[r * 3 + 2] * Rotation[6 + c];
  }
  // Compared afresh because two rotations can cancel: 90 and -90 degrees about one axis multiply
  // to the exact identity, and Rotated becomes false.
  out.Rotated = out.Rotation != KORPLMPlacement{}.Rotation;
  return out;
}

std::size_t KORPLMPlacedMeshes::VertexCount() const {
  std::size_t n = 0;
  for (const KORPLMPlacedMesh& piece : Pieces) n += piece.Mesh->VertexCount();
  return n;
}

std::size_t KORPLMPlacedMeshes::TriangleCount() const {
  std::size_t n = 0;
  for (const KORPLMPlacedMesh& piece : Pieces) n += piece.Mesh->TriangleCount();
  return n;
}
