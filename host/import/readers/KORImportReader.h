#pragma once
#include <string>

#include "host/import/KORImportFormat.h"
#include "host/import/KORImportedProduct.h"
#include "host/import/readers/KORImportOptions.h"

// Reads a CAD or mesh file of a known format into a product: its structure, names, placements and
// triangles (docs/import.md says what each format brings). The readers are those of the CAD kernel
// (STEP, IGES, B-rep, glTF, OBJ, STL) and of the mesh library (PLY, 3MF). Runs in the importer
// process: a library can crash or loop on a hostile file, and the host is not to go down with it.
// False with one sentence saying what is wrong with the file.
bool KORImportRead(const std::string& path, KORImportFormat format, const KORImportOptions& options,
                   KORImportedProduct& product, std::string& problem);
