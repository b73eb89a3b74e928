#pragma once
#include <string>

// A glTF file may name other files for its buffers. Those the importer would read, and whose
// numbers would then be shared, must travel with the model: data URIs, or relative names of files
// in the glTF file's folder (or below it), never an absolute path, another scheme, a `..` that
// climbs out, or a link that leads outside. `json`: the glTF's JSON text (a .glb's first chunk).
// Answers why not, or "" when every buffer stays beside the file.
std::string KORImportGltfBuffersOutside(const std::string& json, const std::string& gltfPath);
// The JSON chunk of a binary glTF file; false when the file does not hold one.
bool KORImportGlbJson(const std::string& glbPath, std::string& json);
