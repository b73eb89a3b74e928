/*
 * Builds triangle meshes from parameters and joins meshes together. Each shape checks its ranges,
 * reserves its exact vertex and triangle counts, writes its vertices row by row and connects them
 * by index arithmetic, so the order in which vertices are added must match the formulas that
 * compute their indices. A stop request is looked for between rows; it empties the mesh, and the
 * shape returns at once.
 */
#include "host/plm/KORPLMMesh.h"

#include <cmath>
#include <numbers>

#include "host/system/KORWorkStop.h"

// The other mesh's indices count from its own first vertex, so each is raised by the number of
// vertices already here, which has to be read before Positions grows. Appended to a mesh of 4
// vertices, index 2 becomes 6.
void KORPLMMesh::Append(const KORPLMMesh& other, const std::array<float, 3>& offset) {
  const auto base = static_cast<std::uint32_t>(VertexCount());
  Positions.reserve(Positions.size() + other.Positions.size());
  for (std::size_t i = 0; i < other.Positions.size(); ++i) Positions.push_back(other.Positions[i] + offset[i % 3]);
  Indices.reserve(Indices.size() + other.Indices.size());
  for (std::uint32_t index : other.Indices) Indices.push_back(base + index);
}

namespace KORPLMShapes {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Room for the whole shape at once: growing a large mesh piece by piece copies it again and again.
void Reserve(KORPLMMesh& mesh, std::size_t vertices, std::size_t triangles) {
  mesh.Positions.reserve(vertices * 3);
  mesh.Indices.reserve(triangles * 3);
}

// Asked once a row of a large shape: a person who stops the opening of a product file waits a row.
bool Stopped(KORPLMMesh& mesh) {
  // Dropping what was built keeps a half-finished shape from passing for a whole one. A caller has
  // to return as soon as this answers true, since its indices no longer fit the mesh.
  if (!KORWorkStop::Requested()) return false;
  mesh = KORPLMMesh();
  return true;
}

void AddVertex(KORPLMMesh& mesh, float x, float y, float z) {
  mesh.Positions.insert(mesh.Positions.end(), {x, y, z});
}

// Both triangles share the diagonal a-c and keep the turning direction a, b, c, d, so the caller's
// corner order decides which side is the front.
void AddQuad(KORPLMMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  mesh.Indices.insert(mesh.Indices.end(), {a, b, c, a, c, d});
}

// A grid of (columns + 1) x (rows + 1) vertices, wrapped around in u when `wrapU`; false when
// the work was stopped (the mesh is then empty).
bool AddGrid(KORPLMMesh& mesh, std::uint32_t first, int columns, int rows, bool wrapU) {
  // A wrapped row stores no closing column: with 8 columns it has 8 vertices and cell 7 joins
  // column 7 to column 0, while an open row has 9.
  const int stride = wrapU ? columns : columns + 1;
  for (int r = 0; r < rows; ++r) {
    if (Stopped(mesh)) return false;
    for (int c = 0; c < columns; ++c) {
      const int c1 = wrapU ? (c + 1) % columns : c + 1;
      const auto at = [&](int row, int column) { return first + static_cast<std::uint32_t>(row * stride + column); };
      AddQuad(mesh, at(r, c), at(r, c1), at(r + 1, c1), at(r + 1, c));
    }
  }
  return true;
}

}  // namespace

KORPLMMesh Sphere(float radius, int segments, int rings) {
  KORPLMMesh mesh;
  if (radius <= 0 || segments < 3 || rings < 2) return mesh;
  const auto around = static_cast<std::size_t>(segments);
  // Two fans of `segments` triangles and rings - 2 bands of twice as many make 2 * segments *
  // (rings - 1): 8 segments and 4 rings give 48 triangles on 26 vertices, the poles included.
  Reserve(mesh, around * static_cast<std::size_t>(rings - 1) + 2, 2 * around * static_cast<std::size_t>(rings - 1));
  // Rings of vertices between the poles; the poles are single vertices.
  AddVertex(mesh, 0, 0, radius);
  for (int r = 1; r < rings; ++r) {
    if (Stopped(mesh)) return mesh;
    const float theta = Pi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s < segments; ++s) {
      const float phi = 2 * Pi * static_cast<float>(s) / static_cast<float>(segments);
      AddVertex(mesh, radius * std::sin(theta) * std::cos(phi), radius * std::sin(theta) * std::sin(phi),
                radius * std::cos(theta));
    }
  }
  AddVertex(mesh, 0, 0, -radius);
  const auto south = static_cast<std::uint32_t>(mesh.VertexCount() - 1);
  // Vertex 0 is the north pole, so ring 1 starts at vertex 1. The modulo closes a ring: with 8
  // segments, ring(1, 8) is vertex 1 again.
  const auto ring = [&](int r, int s) { return 1 + static_cast<std::uint32_t>((r - 1) * segments + s % segments); };
  for (int s = 0; s < segments; ++s) mesh.Indices.insert(mesh.Indices.end(), {0, ring(1, s), ring(1, s + 1)});
  if (rings > 2 && !AddGrid(mesh, 1, segments, rings - 2, true)) return mesh;
  for (int s = 0; s < segments; ++s)
    mesh.Indices.insert(mesh.Indices.end(), {south, ring(rings - 1, s + 1), ring(rings - 1, s)});
  return mesh;
}

KORPLMMesh Torus(float majorRadius, float minorRadius, int segments, int sides) {
  KORPLMMesh mesh;
  if (majorRadius <= 0 || minorRadius <= 0 || segments < 3 || sides < 3) return mesh;
  // Both directions wrap, so there are as many vertices as quads: 8 segments with 6 sides give 48
  // of each and 96 triangles.
  const std::size_t cells = static_cast<std::size_t>(segments) * static_cast<std::size_t>(sides);
  Reserve(mesh, cells, 2 * cells);
  for (int s = 0; s < segments; ++s) {
    if (Stopped(mesh)) return mesh;
    const float u = 2 * Pi * static_cast<float>(s) / static_cast<float>(segments);
    for (int t = 0; t < sides; ++t) {
      const float v = 2 * Pi * static_cast<float>(t) / static_cast<float>(sides);
      const float w = majorRadius + minorRadius * std::cos(v);
      AddVertex(mesh, w * std::cos(u), w * std::sin(u), minorRadius * std::sin(v));
    }
  }
  const auto at = [&](int s, int t) {
    return static_cast<std::uint32_t>((s % segments) * sides + (t % sides));
  };
  for (int s = 0; s < segments; ++s) {
    if (Stopped(mesh)) return mesh;
    for (int t = 0; t < sides; ++t) AddQuad(mesh, at(s, t), at(s + 1, t), at(s + 1, t + 1), at(s, t + 1));
  }
  return mesh;
}

KORPLMMesh Box(const std::array<float, 3>& size, int divisions) {
  KORPLMMesh mesh;
  if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0 || divisions < 1) return mesh;
  const auto side = static_cast<std::size_t>(divisions);
  Reserve(mesh, 6 * (side + 1) * (side + 1), 12 * side * side);
  // Each face is its own grid (vertices on shared edges are repeated, as flat shading wants).
  const float h[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      // Taken in cyclic order so that a cross b points along +axis (for axis 1, a is 2 and b is
      // 0); a grid laid over them then faces the positive side.
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      const auto first = static_cast<std::uint32_t>(mesh.VertexCount());
      for (int r = 0; r <= divisions; ++r) {
        if (Stopped(mesh)) return mesh;
        for (int c = 0; c <= divisions; ++c) {
          float p[3];
          p[axis] = static_cast<float>(sign) * h[axis];
          p[a] = -h[a] + size[static_cast<std::size_t>(a)] * static_cast<float>(c) / static_cast<float>(divisions);
          p[b] = -h[b] + size[static_cast<std::size_t>(b)] * static_cast<float>(r) / static_cast<float>(divisions);
          AddVertex(mesh, p[0], p[1], p[2]);
        }
      }
      const std::size_t before = mesh.Indices.size();
      if (!AddGrid(mesh, first, divisions, divisions, false)) return mesh;
      // Faces on the negative side wind the other way so that every face looks outwards.
      if (sign < 0)
        for (std::size_t i = before; i < mesh.Indices.size(); i += 3) std::swap(mesh.Indices[i + 1], mesh.Indices[i + 2]);
    }
  return mesh;
}

KORPLMMesh Cylinder(float radius, float height, int segments, int stacks) {
  KORPLMMesh mesh;
  if (radius <= 0 || height <= 0 || segments < 3 || stacks < 1) return mesh;
  const auto around = static_cast<std::size_t>(segments), levels = static_cast<std::size_t>(stacks);
  // The sides take 2 * segments * stacks triangles and each cap `segments`: 8 segments and 2
  // stacks give 48 triangles on 26 vertices, the two cap centres included.
  Reserve(mesh, around * (levels + 1) + 2, 2 * around * (levels + 1));
  for (int k = 0; k <= stacks; ++k) {
    if (Stopped(mesh)) return mesh;
    const float z = -height / 2 + height * static_cast<float>(k) / static_cast<float>(stacks);
    for (int s = 0; s < segments; ++s) {
      const float phi = 2 * Pi * static_cast<float>(s) / static_cast<float>(segments);
      AddVertex(mesh, radius * std::cos(phi), radius * std::sin(phi), z);
    }
  }
  if (!AddGrid(mesh, 0, segments, stacks, true)) return mesh;
  // The centres come after the rows, so the grid can start at vertex 0 and the top row at stacks *
  // segments. With 8 segments and 2 stacks the top row starts at 16 and the centres are 24 and 25.
  const auto bottomCentre = static_cast<std::uint32_t>(mesh.VertexCount());
  AddVertex(mesh, 0, 0, -height / 2);
  const auto topCentre = bottomCentre + 1;
  AddVertex(mesh, 0, 0, height / 2);
  const auto top = static_cast<std::uint32_t>(stacks * segments);
  for (int s = 0; s < segments; ++s) {
    const auto s0 = static_cast<std::uint32_t>(s), s1 = static_cast<std::uint32_t>((s + 1) % segments);
    // The caps reuse the rim vertices of the sides. The bottom runs from s1 to s0 so that it faces
    // down, the top from s0 to s1 so that it faces up.
    mesh.Indices.insert(mesh.Indices.end(), {bottomCentre, s1, s0});
    mesh.Indices.insert(mesh.Indices.end(), {topCentre, top + s0, top + s1});
  }
  return mesh;
}

}  // namespace KORPLMShapes
