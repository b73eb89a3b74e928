#pragma once

class KORImportProgress;

// How the importer meshes a B-rep: the host's fixed 3D accuracy as the linear deflection (the
// largest distance between a triangle and the surface, in millimetres), and an angular deflection
// (the largest angle between neighbouring triangles' normals along a curved face) small enough
// that a hole of a few millimetres stays round, where the linear deflection alone would cut it
// into a few sides.
struct KORImportOptions {
  double LinearDeflection = 0.1;
  double AngularDeflection = 0.35;  // radians, 20 degrees: a hole of any size has 18 sides or more
  KORImportProgress* Progress = nullptr;  // what the reading tells the host as it goes; none: nothing
};
