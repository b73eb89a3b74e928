#pragma once
#include <array>
#include <memory>
#include <vector>

#include "host/plm/KORPLMMesh.h"

// Where an instance puts its reference in the parent: a rotation and a uniform scale, then a
// translation, as assemblies and mesh scenes carry them (p' = s R p + t). A negative scale mirrors
// (a mirrored placement is -1 times a rotation). A placement without rotation and scale moves
// points by plain additions, so that an assembly made only of translations gives the same numbers
// as it always did.
struct KORPLMPlacement {
  std::array<float, 9> Rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major, a proper rotation
  std::array<float, 3> Translation{0, 0, 0};
  float Scale = 1;
  bool Rotated = false;  // false: Rotation is the identity

  // Rotation about the parent's X, then Y, then Z axis by these angles in degrees (R = Rz Ry Rx).
  // Multiples of 90 degrees give exact matrices.
  static KORPLMPlacement FromDegrees(const std::array<float, 3>& degrees, const std::array<float, 3>& translation);
  // Any rotation (row-major; an improper one, a mirror, is taken as the scale's sign), a uniform
  // scale and a translation. Entries within 1e-9 of 0 or of 1 are taken as exact, so a quarter
  // turn of a CAD file gives the matrix a quarter turn of degrees gives.
  static KORPLMPlacement FromMatrix(const std::array<double, 9>& rotation, double scale,
                                    const std::array<double, 3>& translation);
  bool Scaled() const { return Scale != 1; }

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
