/*
 * Decides whether a glTF model's buffers lie with it, from their names and the links they lead
 * through, without opening the buffer files. For a .glb the caller first takes the JSON text out
 * with KORImportGlbJson; KORImportGltfBuffersOutside then hands the buffer addresses to WhyOutside
 * one after another and stops at the first refusal. A refusal is a phrase, not a sentence, because
 * the caller puts its own words around it.
 */
#include "host/import/readers/KORImportGltfFiles.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A URI reference's path, percent-decoded; false when an escape is broken.
bool Decoded(const std::string& uri, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      out += uri[i];
      continue;
    }
    if (i + 2 >= uri.size() || HexValue(uri[i + 1]) < 0 || HexValue(uri[i + 2]) < 0) return false;
    out += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
    i += 2;
  }
  return true;
}

// Decoding comes before the tests on the path, so that '%2e%2e/a.bin' is judged as '../a.bin'. The
// disk is asked last, as only links need it.
std::string WhyOutside(const std::string& uri, const std::filesystem::path& folder) {
  if (uri.starts_with("data:")) return {};
  const std::string shown = "buffer '" + uri.substr(0, 200) + "'";
  std::string path;
  if (!Decoded(uri, path) || path.find('\0') != std::string::npos) return shown + " is not a file name";
  // A scheme ("file:", "http:") before any slash: not a plain relative name.
  const std::size_t colon = path.find(':'), slash = path.find('/');
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
    return shown + " names another place than a file beside the model";
  if (path.starts_with("/") || path.find('\\') != std::string::npos) return shown + " is not a name relative to the model";
  // Resolves dots on the text alone: 'a/../../b.bin' becomes '../b.bin', which the first component
  // gives away.
  const std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
  if (relative.empty() || *relative.begin() == "..") return shown + " climbs out of the model's folder";
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
  const std::filesystem::path real = std::filesystem::weakly_canonical(folder / relative, ec);
  if (ec) return shown + " cannot be found";
  // Compares whole path components, not characters: '/m/car' is no parent of '/m/cart/a.bin',
  // though as plain text it would be a prefix.
  const auto [end, ignored] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
  if (end != base.end()) return shown + " leads through a link to '" + real.string() + "', outside the model's folder";
  return {};
}

}  // namespace

std::string KORImportGltfBuffersOutside(const std::string& json, const std::string& gltfPath) {
  // With false as the last argument the parser throws nothing and marks broken JSON as discarded.
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return "its JSON cannot be read";
  const auto buffers = root.find("buffers");
  if (buffers == root.end()) return {};
  if (!buffers->is_array()) return "its list of buffers is not a list";
  const std::filesystem::path folder = std::filesystem::absolute(gltfPath).parent_path();
  for (const nlohmann::json& buffer : *buffers) {
    if (!buffer.is_object() || !buffer.contains("uri")) continue;  // a .glb's own chunk
    if (!buffer["uri"].is_string()) return "a buffer's address is not a text";
    if (std::string why = WhyOutside(buffer["uri"].get<std::string>(), folder); !why.empty()) return why;
  }
  return {};
}

bool KORImportGlbJson(const std::string& glbPath, std::string& json) {
  std::ifstream in(glbPath, std::ios::binary);
  unsigned char header[20];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  // Puts a little-endian number together byte by byte, whatever the byte order of the machine.
  auto word = [&](int at) {
    return static_cast<std::uint32_t>(header[at]) | static_cast<std::uint32_t>(header[at + 1]) << 8 |
           static_cast<std::uint32_t>(header[at + 2]) << 16 | static_cast<std::uint32_t>(header[at + 3]) << 24;
  };
  constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
  const std::uint32_t length = word(12);
  // The limit of 64 MiB is tested before the resize, or a damaged length could ask for almost 4
  // GiB.
  if (word(16) != kJsonChunk || length > (64u << 20)) return false;
  json.resize(length);
  return static_cast<bool>(in.read(json.data(), length));
}
