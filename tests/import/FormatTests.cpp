// The kind of a file is told by its content; the extension settles only what content leaves open.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/import/KORImportFormat.h"

namespace {

const std::string kModels = std::string(LUM_SOURCE_DIR) + "/resources/models/";

// Binary mode keeps the bytes and their number as stored, as detection is given the size as well.
// A file that can't be opened gives an empty string, with no error of its own.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Passes at most the first 64 KiB as content but the full size beside it, so a rule that depends
// on the file's length also works for files longer than that head.
KORImportFormat Of(const std::string& bytes, const std::string& name) {
  return KORImportDetectFormat(std::string_view(bytes).substr(0, 64 * 1024), bytes.size(), name);
}

TEST(ImportFormat, ContentDecidesWhateverTheName) {
  struct Case {
    std::string file;
    KORImportFormat format;
  } samples[] = {
      {"bracket.step", KORImportFormat::Step}, {"base-plate.igs", KORImportFormat::Iges}, {"bracket.brep", KORImportFormat::BRep},
      {"bracket.stl", KORImportFormat::Stl},   {"bracket-ascii.stl", KORImportFormat::Stl}, {"bracket.obj", KORImportFormat::Obj},
      {"bracket.gltf", KORImportFormat::Gltf}, {"bracket.glb", KORImportFormat::Glb},     {"bracket.ply", KORImportFormat::Ply},
      {"bracket.3mf", KORImportFormat::ThreeMf},
  };
  for (const Case& c : samples) {
    const std::string bytes = Bytes(kModels + c.file);
    EXPECT_EQ(Of(bytes, c.file), c.format) << c.file;
    // The extension .dat names none of the formats, so here the answer has to come from the bytes
    // alone.
    EXPECT_EQ(Of(bytes, "renamed.dat"), c.format) << c.file << " under another name";
  }
  EXPECT_EQ(Of(Bytes(std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json"), "bicycle.json"),
            KORImportFormat::ProductFile);
}

TEST(ImportFormat, WhatContentLeavesOpen) {
  // A binary STL whose header begins as an ASCII one does: its size says binary.
  std::string binary = "solid made by a scanner" + std::string(57, ' ');
  // The header is 23 + 57 = 80 bytes, then come a count of 1 and one 50-byte triangle: 134 in all,
  // just what the count asks for. The explicit length 4 keeps the zero bytes, at which the literal
  // would otherwise end. Cut to 100 bytes, the size no longer fits the count, and the name has to
  // settle it.
  binary += std::string("\x01\x00\x00\x00", 4) + std::string(50, '\0');
  // Used under three names: .gltf and .json each decide for themselves, the latter even against
  // the asset member, which counts only when there is no extension.
  const std::string json = R"({"asset": {"version": "2.0"}, "nodes": []})";
  struct Case {
    const char* what;
    std::string bytes, name;
    KORImportFormat format;
  } cases[] = {
      {"binary STL beginning with solid", binary, "scan.bin", KORImportFormat::Stl},
      {"a cut binary STL, named so", binary.substr(0, 100), "scan.stl", KORImportFormat::Stl},
      {"glTF JSON by its name", json, "model.gltf", KORImportFormat::Gltf},
      {"a product file by its name", json, "model.json", KORImportFormat::ProductFile},
      {"glTF JSON by its asset", json, "model", KORImportFormat::Gltf},
      {"a product file by its fields", R"({"references": []})", "model", KORImportFormat::ProductFile},
      {"OBJ after comments", "# exported\n\n# by hand\no thing\nv 0 0 0\n", "thing.txt", KORImportFormat::Obj},
      {"a zip that is no 3MF", "PK\x03\x04 some archive", "archive.zip", KORImportFormat::Unknown},
      {"a PDF", "%PDF-1.4\n", "manual.pdf", KORImportFormat::Unknown},
      {"text", "hello\n", "notes.txt", KORImportFormat::Unknown},
      {"nothing", "", "empty", KORImportFormat::Unknown},
  };
  // The Unknown cases matter as much as the others: a zip signature alone must not pass for 3MF,
  // nor plain text for OBJ.
  for (const Case& c : cases) EXPECT_EQ(Of(c.bytes, c.name), c.format) << c.what;
}

}  // namespace
