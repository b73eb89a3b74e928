#pragma once
#include <string>
#include <string_view>

// The kinds of file a product session opens, told by content (the first bytes, the size), with
// the extension only to settle what content alone leaves open (a glTF text is JSON too).
enum class KORImportFormat {
  Unknown,
  ProductFile,  // the host's own JSON product file (docs/product-file.md)
  Step,
  Iges,
  BRep,         // the CAD kernel's own B-rep text format
  Stl,          // binary or ASCII
  Obj,
  Gltf,         // glTF 2.0 JSON with its buffers beside it or inline
  Glb,          // binary glTF 2.0
  Ply,
  ThreeMf,
};

// `head`: the first bytes of the file (64 KiB or all of a smaller file); `size`: its size in bytes;
// `name`: its name, for the extension.
KORImportFormat KORImportDetectFormat(std::string_view head, unsigned long long size, const std::string& name);
// Reads the head of the file itself; Unknown when it cannot be read.
KORImportFormat KORImportDetectFileFormat(const std::string& path);

// "STEP", "IGES", "B-rep", "STL", "OBJ", "glTF" (both forms), "PLY", "3MF", "product file".
const char* KORImportFormatName(KORImportFormat format);
// The name used on the importer's command line and back ("step", "iges", ...); Unknown for any other.
const char* KORImportFormatKey(KORImportFormat format);
KORImportFormat KORImportFormatFromKey(const std::string& key);
// What the host opens, for the sentence about a file of none of these kinds: "product files
// (JSON), STEP (AP203, AP214, AP242), IGES, ...".
const char* KORImportReadableFormats();
