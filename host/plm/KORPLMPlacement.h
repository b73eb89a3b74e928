#pragma once
#include <array>
#include <memory>
#include <vector>

#include "host/plm/KORPLMMesh.h"

// Where an instance puts its reference in the parent: a rotation, then a translation, as
// assemblies carry them. A placement without rotation moves points by plain additions, so that
// an assembly made only of translations gives the same numbers as it always did.
struct KORPLMPlacement {
  std::array<float, 9> Rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major; applied as R * p
  std::array<float, 3> Translation{0, 0, 0};
  bool Rotated = false;  // false: Rotation is the identity

  // Rotation about the parent's X, then Y, then Z axis by these angles in degrees (R = Rz Ry Rx).
  // Multiples of 90 degrees give exact matrices.
  static KORPLMPlacement FromDegrees(const std::array<float, 3>& degrees, const std::array<float, 3>& translation);

  // The point p of the reference's coordinates in the parent's.
  std::array<float, 3> Apply(const float* p) const;
  // This placement followed by `outer` (the parent's own placement in its parent).
  KORPLMPlacement Within(const KORPLMPlacement& outer) const;
};

// A mesh placed in some reference's coordinates; several of them share one mesh.
struct KORPLMPlacedMesh {
  std::shared_ptr<const KORPLMMesh> Mesh;
  KORPLMPlacement Placement;
};

// Meshes that stand for one: their vertices in order, each piece's indices shifted by the vertices
// of the pieces before it.
struct KORPLMPlacedMeshes {
  std::vector<KORPLMPlacedMesh> Pieces;
  std::size_t VertexCount() const;
  std::size_t TriangleCount() const;
};
