#include "devserver/KvmdStructure.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace devserver {

namespace {
using nlohmann::ordered_json;

// Whitespace-separated numbers; none when a word is not a number.
template <typename Number>
std::optional<std::vector<Number>> numbers(const char* text) {
  std::vector<Number> out;
  const char* end = text + std::char_traits<char>::length(text);
  for (const char* p = text;;) {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    if (p == end) return out;
    Number value{};
    auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || next == p) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>)
      if (!std::isfinite(value)) return std::nullopt;
    out.push_back(value);
    p = next;
  }
}

std::string describe(const std::string& referenceId, const std::string& what) {
  return "Reference \"" + referenceId + "\": " + what;
}

// The mesh with its counts checked, so the viewer never reads outside its arrays.
std::optional<ordered_json> meshOf(const pugi::xml_node& node, const std::string& id, std::string& error) {
  unsigned long long vertices = node.attribute("vertices").as_ullong();
  unsigned long long triangles = node.attribute("triangles").as_ullong();
  auto positions = numbers<double>(node.child_value("Positions"));
  auto indices = numbers<unsigned long long>(node.child_value("Triangles"));
  if (!positions || !indices) {
    error = describe(id, "the mesh holds something that is not a number.");
    return std::nullopt;
  }
  if (positions->size() != 3 * vertices || indices->size() != 3 * triangles) {
    error = describe(id, "the mesh announces " + std::to_string(vertices) + " vertices and " +
                             std::to_string(triangles) + " triangles but lists " + std::to_string(positions->size()) +
                             " coordinates and " + std::to_string(indices->size()) + " corner indices.");
    return std::nullopt;
  }
  for (unsigned long long index : *indices) {
    if (index >= vertices) {
      error = describe(id, "a triangle uses vertex " + std::to_string(index) + " of " + std::to_string(vertices) + ".");
      return std::nullopt;
    }
  }
  return ordered_json{{"vertices", vertices}, {"triangles", triangles}, {"positions", *positions}, {"indices", *indices}};
}

ordered_json positionOf(const pugi::xml_node& instance) {
  auto values = numbers<double>(instance.attribute("position").value());
  if (!values || values->size() != 3) return {0.0, 0.0, 0.0};
  return *values;
}

// The rotation matrix (row-major); the identity when the instance has none (files written before
// instances carried one) or it is not nine numbers.
ordered_json rotationOf(const pugi::xml_node& instance) {
  auto values = numbers<double>(instance.attribute("rotation").value());
  if (!values || values->size() != 9) return {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
  return *values;
}
}  // namespace

KvmdStructure readKvmdStructure(const std::filesystem::path& file) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_file(file.c_str());
  if (!parsed)
    return {"", std::string("The file is not readable XML (") + parsed.description() + " at byte " +
                    std::to_string(parsed.offset) + ")."};
  pugi::xml_node root = doc.child("ProductStructure");
  if (!root || std::string(root.attribute("format").value()) != "kvmd-xml")
    return {"", "The file is not a product-structure export (no ProductStructure of format kvmd-xml)."};

  ordered_json out;
  out["roots"] = ordered_json::array();
  for (pugi::xml_node r : root.child("Roots").children("Root")) out["roots"].push_back(r.attribute("reference").value());
  out["references"] = ordered_json::array();
  for (pugi::xml_node node : root.children("Reference")) {
    std::string id = node.attribute("id").value();
    ordered_json reference = {{"id", id}, {"name", node.attribute("name").value()}, {"type", node.attribute("type").value()}};
    reference["attributes"] = ordered_json::array();
    for (pugi::xml_node a : node.children("Attribute"))
      reference["attributes"].push_back({a.attribute("name").value(), a.attribute("value").value()});
    reference["instances"] = ordered_json::array();
    for (pugi::xml_node i : node.children("Instance"))
      reference["instances"].push_back({{"id", i.attribute("id").value()},
                                        {"name", i.attribute("name").value()},
                                        {"reference", i.attribute("reference").value()},
                                        {"position", positionOf(i)},
                                        {"rotation", rotationOf(i)}});
    if (pugi::xml_node mesh = node.child("Mesh")) {
      std::string error;
      auto m = meshOf(mesh, id, error);
      if (!m) return {"", error};
      reference["mesh"] = std::move(*m);
    }
    out["references"].push_back(std::move(reference));
  }
  return {out.dump(-1, ' ', false, ordered_json::error_handler_t::replace), ""};
}

}  // namespace devserver
