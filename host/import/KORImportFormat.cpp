#include "host/import/KORImportFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::size_t kHeadBytes = 64 * 1024;

std::string LowerExtension(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string_view SkipSpace(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// IGES is 80-column records whose column 73 names the section; a file opens with its start (S)
// or, without one, its global (G) section.
bool LooksLikeIges(std::string_view head) {
  const std::size_t end = head.find_first_of("\r\n");
  if (end == std::string_view::npos || end < 73) return false;
  const char section = head[72];
  return (section == 'S' || section == 'G') && std::isdigit(static_cast<unsigned char>(head[73]));
}

// OBJ is text whose first statement (past comments and blank lines) is one of its keywords.
bool LooksLikeObj(std::string_view head) {
  static constexpr std::string_view kKeywords[] = {"v", "vt", "vn", "vp", "f", "o", "g", "s", "l", "p", "mtllib", "usemtl"};
  for (head = SkipSpace(head); head.starts_with("#"); head = SkipSpace(head)) {
    const std::size_t end = head.find('\n');
    if (end == std::string_view::npos) return false;
    head.remove_prefix(end + 1);
  }
  const std::size_t end = head.find_first_of(" \t");
  if (end == std::string_view::npos) return false;
  return std::find(std::begin(kKeywords), std::end(kKeywords), head.substr(0, end)) != std::end(kKeywords);
}

// A glTF text has its "asset" beside its scene's lists; a product file has neither.
bool LooksLikeGltfJson(std::string_view head) {
  return head.find("\"asset\"") != std::string_view::npos &&
         (head.find("\"accessors\"") != std::string_view::npos || head.find("\"nodes\"") != std::string_view::npos ||
          head.find("\"scenes\"") != std::string_view::npos);
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

}  // namespace

KORImportFormat KORImportDetectFormat(std::string_view head, unsigned long long size, const std::string& name) {
  const std::string ext = LowerExtension(name);
  if (head.size() >= 12 && head.starts_with("glTF")) return KORImportFormat::Glb;
  if (head.starts_with("PK\x03\x04")) {
    // A zip: 3MF when it says so (its model part, or the extension).
    if (ext == ".3mf" || ContainsNoCase(head, "3D/3dmodel.model")) return KORImportFormat::ThreeMf;
    return KORImportFormat::Unknown;
  }
  // Binary STL: an 80-byte header, a triangle count, 50 bytes a triangle; its header may begin
  // with "solid" as an ASCII file does, so the size decides first.
  if (head.size() >= 84 && size >= 84) {
    const unsigned long long triangles = LittleEndian32(head, 80);
    if (size == 84 + 50 * triangles) return KORImportFormat::Stl;
  }
  const std::string_view text = SkipSpace(head);
  if (text.starts_with("ISO-10303-21;")) return KORImportFormat::Step;
  if (text.starts_with("DBRep_DrawableShape") || text.starts_with("CASCADE Topology V")) return KORImportFormat::BRep;
  if (text.starts_with("ply\n") || text.starts_with("ply\r\n")) return KORImportFormat::Ply;
  if (StartsWithNoCase(text, "solid") && text.find("facet") != std::string_view::npos) return KORImportFormat::Stl;
  if (text.starts_with("{")) {
    if (ext == ".gltf") return KORImportFormat::Gltf;
    if (ext == ".json") return KORImportFormat::ProductFile;
    return LooksLikeGltfJson(head) ? KORImportFormat::Gltf : KORImportFormat::ProductFile;
  }
  if (LooksLikeIges(head)) return KORImportFormat::Iges;
  if (LooksLikeObj(head)) return KORImportFormat::Obj;
  // A binary STL cut short has no content of its own to tell; its reader then says what is wrong.
  if (ext == ".stl") return KORImportFormat::Stl;
  return KORImportFormat::Unknown;
}

KORImportFormat KORImportDetectFileFormat(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return KORImportFormat::Unknown;
  std::string head(kHeadBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return KORImportDetectFormat(head, ec ? head.size() : size, path);
}

namespace {
struct FormatNames {
  KORImportFormat format;
  const char* name;
  const char* key;
};
constexpr FormatNames kNames[] = {
    {KORImportFormat::ProductFile, "product file", "product"},
    {KORImportFormat::Step, "STEP", "step"},
    {KORImportFormat::Iges, "IGES", "iges"},
    {KORImportFormat::BRep, "B-rep", "brep"},
    {KORImportFormat::Stl, "STL", "stl"},
    {KORImportFormat::Obj, "OBJ", "obj"},
    {KORImportFormat::Gltf, "glTF", "gltf"},
    {KORImportFormat::Glb, "glTF", "glb"},
    {KORImportFormat::Ply, "PLY", "ply"},
    {KORImportFormat::ThreeMf, "3MF", "3mf"},
};
}  // namespace

const char* KORImportFormatName(KORImportFormat format) {
  for (const auto& n : kNames)
    if (n.format == format) return n.name;
  return "unknown";
}

const char* KORImportFormatKey(KORImportFormat format) {
  for (const auto& n : kNames)
    if (n.format == format) return n.key;
  return "";
}

KORImportFormat KORImportFormatFromKey(const std::string& key) {
  for (const auto& n : kNames)
    if (key == n.key) return n.format;
  return KORImportFormat::Unknown;
}

const char* KORImportReadableFormats() {
  return "product files (JSON), STEP (AP203, AP214, AP242), IGES, B-rep (.brep), STL, OBJ, glTF 2.0 (.gltf, .glb), "
         "PLY and 3MF";
}
