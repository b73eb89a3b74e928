#pragma once
#include <string>

#include "host/import/KORImportFormat.h"
#include "host/import/KORImportedProduct.h"

class KORImportProgress;

// PLY and 3MF, which the CAD kernel does not read, through the mesh library: its node tree as the
// structure (a node with children an assembly, a mesh a part, one mesh used by several nodes one
// part), each node's placement; a node scaled unevenly or sheared is turned into a part of its
// own with its meshes moved into place, as a placement holds only a uniform scale.
bool KORImportReadWithMeshLibrary(const std::string& path, KORImportFormat format, KORImportProgress& progress,
                                  KORImportedProduct& product, std::string& problem);
