/*
 * Builds the server's configuration from built-in defaults and an optional JSON text, and answers
 * lookups on it. load() reads a file and passes its text to fromJsonText(), which starts from
 * defaults() and replaces only the lists the text contains; values of the wrong kind end in
 * std::runtime_error. ensureInstances() can then lengthen the list of instance names. The lookups
 * scan the lists in order, so the first match wins when entries repeat.
 */
#include "devserver/ServerConfig.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver {

namespace {
using nlohmann::json;

std::string lowered(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

MediaTypeConfig mediaType(std::string type, std::string label, std::vector<std::string> extensions,
                          std::optional<std::string> maxsize, bool asText) {
  return {std::move(type), std::move(label), std::move(extensions), std::move(maxsize), asText};
}

std::vector<MediaTypeConfig> defaultMediaTypes() {
  return {
      mediaType("picture", "Picture", {"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff"}, "20971520", false),
      mediaType("video", "Video", {"mp4", "avi", "mov", "wmv", "mkv"}, "1073741824", false),
      mediaType("sound", "Sound", {"mp3", "wav", "ogg"}, "52428800", true),
      mediaType("3d_model", "3D model", {"kvmd", "stl", "obj", "step", "stp", "igs", "iges"}, "2147483647", true),
      mediaType("document", "Document", {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt", "odt"}, "104857600", false),
      mediaType("drawing", "Drawing", {"dwg", "dxf", "svg"}, std::nullopt, false),
  };
}

std::vector<Community> defaultCommunities() { return {{"1001", "Design Review"}, {"1002", "Manufacturing"}}; }

// Each instance listens on a loopback address of its own, 127.0.0.2 onwards.
constexpr size_t kMaxInstances = 8;

// The position counts from 0, so position 1 is the second instance and position 2 gives "Community
// 3".
std::string addedInstanceName(size_t position) {
  return position == 1 ? "Second community" : "Community " + std::to_string(position + 1);
}

std::string requireText(const json& value, const std::string& what) {
  if (!value.is_string()) throw std::runtime_error(what + " must be a text");
  return value.get<std::string>();
}

MediaTypeConfig parseMediaType(const json& entry) {
  if (!entry.is_object()) throw std::runtime_error("each entry of \"mediaTypes\" must be an object");
  MediaTypeConfig t;
  // A missing key yields null here, which requireText() rejects, so "type" is mandatory while the
  // other keys may be absent.
  t.type = requireText(entry.value("type", json()), "\"type\"");
  if (entry.contains("label")) t.label = requireText(entry["label"], "\"label\" of " + t.type);
  if (entry.contains("extensions")) {
    if (!entry["extensions"].is_array()) throw std::runtime_error("\"extensions\" of " + t.type + " must be an array");
    for (const auto& e : entry["extensions"]) t.extensions.push_back(requireText(e, "an extension of " + t.type));
  }
  if (entry.contains("maxsize")) {
    const json& m = entry["maxsize"];
    // Both forms are kept as text; maxsizeAsText remembers which one was given, so
    // extensionsAnswer() can send the limit back in the same JSON type. A fraction is refused, and
    // null means no limit, like a missing key.
    if (m.is_number_integer()) {
      t.maxsize = std::to_string(m.get<long long>());
    } else if (m.is_string()) {
      t.maxsize = m.get<std::string>();
      t.maxsizeAsText = true;
    } else if (!m.is_null()) {
      throw std::runtime_error("\"maxsize\" of " + t.type + " must be an integer or a text");
    }
  }
  return t;
}
}  // namespace

std::string ServerConfig::typeLabel(const std::string& type) const {
  for (const auto& t : _MediaTypes)
    if (t.type == type && !t.label.empty()) return t.label;
  return type;
}

// The limit as a number, or none when there is no limit or the text is not plain digits: "20 MB"
// and "-1" give none.
std::optional<uint64_t> MediaTypeConfig::limitBytes() const {
  if (!maxsize || maxsize->empty() ||
      !std::all_of(maxsize->begin(), maxsize->end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  try {
    // Digits alone may still exceed 64 bits; stoull then throws and the result is none.
    return std::stoull(*maxsize);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

ServerConfig ServerConfig::defaults() {
  ServerConfig c;
  c._MediaTypes = defaultMediaTypes();
  c._Communities = defaultCommunities();
  c._InstanceNames = {"Development community"};
  return c;
}

ServerConfig ServerConfig::fromJsonText(const std::string& text) {
  // With exceptions off, parse() returns a discarded value on bad syntax, so both failures give
  // the same message.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) throw std::runtime_error("the configuration is not a JSON object");
  ServerConfig c = defaults();
  if (root.contains("mediaTypes")) {
    if (!root["mediaTypes"].is_array()) throw std::runtime_error("\"mediaTypes\" must be an array");
    // A list that is present replaces the defaults as a whole, and an empty array leaves no media
    // types.
    c._MediaTypes.clear();
    for (const auto& entry : root["mediaTypes"]) c._MediaTypes.push_back(parseMediaType(entry));
  }
  if (root.contains("communities")) {
    if (!root["communities"].is_array()) throw std::runtime_error("\"communities\" must be an array");
    c._Communities.clear();
    for (const auto& entry : root["communities"]) {
      if (!entry.is_object()) throw std::runtime_error("each community must be an object");
      // The id is mandatory; a missing name becomes an empty text.
      c._Communities.push_back({requireText(entry.value("id", json()), "a community \"id\""),
                                requireText(entry.value("name", json("")), "a community \"name\"")});
    }
  }
  if (root.contains("instances")) {
    const json& instances = root["instances"];
    if (!instances.is_array() || instances.empty() || instances.size() > kMaxInstances)
      throw std::runtime_error("\"instances\" must be an array of 1 to " + std::to_string(kMaxInstances) + " objects");
    c._InstanceNames.clear();
    for (const auto& entry : instances) {
      if (!entry.is_object()) throw std::runtime_error("each instance must be an object");
      c._InstanceNames.push_back(requireText(entry.value("name", json()), "an instance \"name\""));
    }
  }
  return c;
}

// Only adds names, up to kMaxInstances, and never shortens the list: asking for 2 with one
// configured name appends "Second community".
void ServerConfig::ensureInstances(size_t count) {
  while (_InstanceNames.size() < std::min(count, kMaxInstances)) _InstanceNames.push_back(addedInstanceName(_InstanceNames.size()));
}

ServerConfig ServerConfig::load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the configuration file " + file);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return fromJsonText(text.str());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(file + ": " + e.what());
  }
}

// Ignores case on both sides. The pointer leads into this object's own list and is valid only
// while that list is unchanged.
const MediaTypeConfig* ServerConfig::typeOfExtension(const std::string& extension) const {
  std::string wanted = lowered(extension);
  for (const auto& t : _MediaTypes)
    for (const auto& e : t.extensions)
      if (lowered(e) == wanted) return &t;
  return nullptr;
}

const Community* ServerConfig::community(const std::string& id) const {
  for (const auto& c : _Communities)
    if (c.id == id) return &c;
  return nullptr;
}

// Each type is a key beside "maxsize", which maps types to their limits. With the defaults,
// "picture" gets the number 20971520, "sound" the text "52428800", and "drawing" has no limit
// entry.
std::string ServerConfig::extensionsAnswer() const {
  nlohmann::ordered_json result = nlohmann::ordered_json::object();
  nlohmann::ordered_json maxsize = nlohmann::ordered_json::object();
  for (const auto& t : _MediaTypes) {
    result[t.type] = t.extensions;
    if (!t.maxsize) continue;
    // A limit not marked as text came from a JSON integer or a default made of digits, so stoll
    // can parse it.
    if (t.maxsizeAsText)
      maxsize[t.type] = *t.maxsize;
    else
      maxsize[t.type] = std::stoll(*t.maxsize);
  }
  result["maxsize"] = maxsize;
  nlohmann::ordered_json answer;
  answer["result"] = result;
  return answer.dump();
}

}  // namespace devserver
