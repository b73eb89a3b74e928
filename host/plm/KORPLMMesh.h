#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A triangle mesh: positions as x y z triples, three indices per triangle.
struct KORPLMMesh {
  std::vector<float> Positions;
  std::vector<std::uint32_t> Indices;

  std::size_t VertexCount() const { return Positions.size() / 3; }
  std::size_t TriangleCount() const { return Indices.size() / 3; }
  // Appends another mesh moved by `offset`.
  void Append(const KORPLMMesh& other, const std::array<float, 3>& offset);
};

// Procedural shapes of the product file, centred on the origin. Each answers an empty mesh for
// parameters out of range, and when the host's work is asked to stop (KORWorkStop) on the way.
namespace KORPLMShapes {
// UV sphere: `segments` around (>= 3), `rings` from pole to pole (>= 2).
KORPLMMesh Sphere(float radius, int segments, int rings);
// Torus in the XY plane: `segments` around the axis (>= 3), `sides` around the tube (>= 3).
KORPLMMesh Torus(float majorRadius, float minorRadius, int segments, int sides);
// Box whose every face is split into `divisions` x `divisions` squares (>= 1).
KORPLMMesh Box(const std::array<float, 3>& size, int divisions);
// Upright cylinder along Z, capped, `segments` around (>= 3), `stacks` along the height (>= 1).
KORPLMMesh Cylinder(float radius, float height, int segments, int stacks);
}  // namespace KORPLMShapes
