/*
 * Flattens a product draft into the points of its meshes as finally placed, then takes their
 * bounds and mean. The walk starts at references that no instance uses and combines placements on
 * the way down. A separate sum measures a mesh's signed volume.
 */
#include "tests/import/PlacedPoints.h"

#include <algorithm>
#include <functional>
#include <limits>

PlacedPoints PlacedPoints::Of(const KORPLMProductDraft& draft) {
  PlacedPoints out;
  std::vector<bool> used(draft.References.size(), false);
  for (const KORPLMDraftInstance& instance : draft.Instances) used[instance.Reference] = true;
  // A reference placed twice adds its points twice. The recursion ends only if no reference
  // contains itself, directly or through others.
  std::function<void(std::size_t, const KORPLMPlacement&)> walk = [&](std::size_t r, const KORPLMPlacement& placement) {
    if (const auto& mesh = draft.References[r].Mesh)
      for (std::size_t v = 0; v < mesh->VertexCount(); ++v) {
        const auto p = placement.Apply(mesh->Positions.data() + 3 * v);
        out.Add(p[0], p[1], p[2]);
      }
    for (const KORPLMDraftInstance& instance : draft.Instances)
      if (instance.Parent == r) walk(instance.Reference, instance.Placement.Within(placement));
  };
  for (std::size_t r = 0; r < draft.References.size(); ++r)
    if (!used[r]) walk(r, {});
  out.Finish();
  return out;
}

void PlacedPoints::Finish() {
  // Starting from the opposite extremes lets the first point set both bounds; without points they
  // stay so and the mean stays 0.
  Low.fill(std::numeric_limits<double>::max());
  High.fill(std::numeric_limits<double>::lowest());
  Mean.fill(0);
  for (const auto& p : Points)
    for (std::size_t i = 0; i < 3; ++i) {
      Low[i] = std::min(Low[i], p[i]);
      High[i] = std::max(High[i], p[i]);
      Mean[i] += p[i] / static_cast<double>(Points.size());
    }
}

// Sums a · (b × c) over the triangles; the corners (1,0,0), (0,1,0), (0,0,1) give 1, and reversed
// winding gives -1.
double SixTimesVolume(const std::vector<float>& positions, const std::vector<std::uint32_t>& indices) {
  double volume = 0;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const float* a = &positions[3 * indices[i]];
    const float* b = &positions[3 * indices[i + 1]];
    const float* c = &positions[3 * indices[i + 2]];
    volume += double{a[0]} * (double{b[1]} * c[2] - double{b[2]} * c[1]) -
              double{a[1]} * (double{b[0]} * c[2] - double{b[2]} * c[0]) +
              double{a[2]} * (double{b[0]} * c[1] - double{b[1]} * c[0]);
  }
  return volume;
}
