#pragma once
#include <string>

#include "host/plm/KORPLMProductDraft.h"

// What the importer read from a CAD or mesh file: the product structure with its tessellated
// meshes (lengths in millimetres for the CAD formats, as written for the mesh formats), and the
// facts a person is told about the file.
struct KORImportedProduct {
  KORPLMProductDraft Draft;  // identifiers are given by the host when it opens the product
  std::string Format;        // "STEP (AP214)", "glTF 2.0", ...
  std::string Units;         // "millimetres (the file's inches converted)", "as written (no unit)"
};

// The product-data types of imported references: a reference with instances is an assembly.
namespace KORImportTypes {
inline constexpr const char* Assembly = "Product";
inline constexpr const char* Part = "Part";
}  // namespace KORImportTypes
