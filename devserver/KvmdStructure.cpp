#include "devserver/KvmdStructure.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace devserver {

namespace {
using nlohmann::ordered_json;

// Whitespace-separated numbers; none when a word is not a number.
template <typename Number>
std::optional<std::vector<Number>> numbers(const char* text) {
  std::vector<Number> out;
  const char* end = text + std::char_traits<char>::length(text);
  // Empty or blank text gives an empty list, not a failure; callers tell a missing element by its
  // length.
  for (const char* p = text;;) {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    if (p == end) return out;
    Number value{};
    auto [next, ec] = std::from_chars(p, end, value);
    // from_chars stops at the first character it cannot use, so "1,2" yields 1 and then fails at
    // the comma. For the unsigned corner indices a minus sign or a decimal point fails in the same
    // way.
    if (ec != std::errc() || next == p) return std::nullopt;
    // from_chars also accepts "inf" and "nan", which JSON cannot express.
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
  // A missing or unreadable count is read as 0, which then matches only an empty list.
  unsigned long long vertices = node.attribute("vertices").as_ullong();
  unsigned long long triangles = node.attribute("triangles").as_ullong();
  auto positions = numbers<double>(node.child_value("Positions"));
  auto indices = numbers<unsigned long long>(node.child_value("Triangles"));
  if (!positions || !indices) {
    error = describe(id, "the mesh holds something that is not a number.");
    return std::nullopt;
  }
  // Three numbers per vertex and per triangle, compared without multiplying: a count near the
  // top of its range would wrap and let a short list pass.
  auto holdsTriples = [](std::size_t listed, unsigned long long announced) {
    return listed % 3 == 0 && listed / 3 == announced;
  };
  if (!holdsTriples(positions->size(), vertices) || !holdsTriples(indices->size(), triangles)) {
    error = describe(id, "the mesh announces " + std::to_string(vertices) + " vertices and " +
                             std::to_string(triangles) + " triangles but lists " + std::to_string(positions->size()) +
                             " coordinates and " + std::to_string(indices->size()) + " corner indices.");
    return std::nullopt;
  }
  // With 3 vertices only the indices 0 to 2 pass. coarsen relies on this when it looks up corners
  // without a check of its own.
  for (unsigned long long index : *indices) {
    if (index >= vertices) {
      error = describe(id, "a triangle uses vertex " + std::to_string(index) + " of " + std::to_string(vertices) + ".");
      return std::nullopt;
    }
  }
  return ordered_json{{"vertices", vertices}, {"triangles", triangles}, {"positions", *positions}, {"indices", *indices}};
}

// Vertex clustering: the mesh's box cut into a grid, the vertices of a cell merged into their
// mean, triangles that collapse dropped. Coarse, but the shape stays recognisable at thumbnail
// size, and the result is bounded by the grid whatever the mesh holds.
void coarsen(ordered_json& mesh, std::size_t budget) {
  const std::vector<double> positions = mesh["positions"].get<std::vector<double>>();
  const std::vector<unsigned long long> indices = mesh["indices"].get<std::vector<unsigned long long>>();
  // A mesh within its budget keeps its full detail.
  if (indices.size() / 3 <= budget) return;
  // Coordinates are stored x, y, z, x, y, z, so i % 3 is the axis. Starting from the infinities
  // lets the first vertex set both bounds.
  std::array<double, 3> low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (std::size_t i = 0; i < positions.size(); ++i) {
    low[i % 3] = std::min(low[i % 3], positions[i]);
    high[i % 3] = std::max(high[i % 3], positions[i]);
  }
  // A closed surface over an n-cell grid keeps some 12 n^2 triangles.
  const double cells = std::max(2.0, std::floor(std::sqrt(static_cast<double>(budget) / 12.0)));
  // The longest side sets the size for all axes, so the cells are cubes; a budget of 1200 gives 10
  // of them along that side. The tiny minimum avoids a division by zero when all vertices
  // coincide.
  const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2], 1e-12});
  const double cell = extent / cells;
  std::unordered_map<unsigned long long, std::size_t> clusterOfCell;
  std::vector<std::size_t> clusterOfVertex(positions.size() / 3);
  std::vector<std::array<double, 4>> sums;  // x, y, z, count
  for (std::size_t v = 0; v < clusterOfVertex.size(); ++v) {
    // Packs the three cell numbers as digits in base 4096: cell (1, 2, 3) becomes 1 * 4096 * 4096
    // + 2 * 4096 + 3 = 16785411. Keys stay distinct as long as no cell number reaches 4096.
    unsigned long long key = 0;
    for (int axis = 0; axis < 3; ++axis)
      key = key * 4096 + static_cast<unsigned long long>(std::min(cells, std::floor((positions[3 * v + axis] - low[axis]) / cell)));
    // emplace leaves a known key alone and hands back its cluster. A new key takes the next
    // position in sums, so cluster numbers have no gaps and serve as the new vertex indices.
    auto [it, added] = clusterOfCell.emplace(key, sums.size());
    if (added) sums.push_back({0, 0, 0, 0});
    auto& sum = sums[it->second];
    for (int axis = 0; axis < 3; ++axis) sum[axis] += positions[3 * v + axis];
    sum[3] += 1;
    clusterOfVertex[v] = it->second;
  }
  // The count in sum[3] is at least 1, because a cluster is created only for a vertex that is then
  // added to it.
  std::vector<float> merged;
  for (const auto& sum : sums)
    for (int axis = 0; axis < 3; ++axis) merged.push_back(static_cast<float>(sum[axis] / sum[3]));
  std::vector<std::size_t> kept;
  // A triangle with clusters (4, 4, 7) has shrunk to a line and is dropped, while (4, 5, 7) stays.
  // Clusters that no kept triangle uses remain in the vertex list, so the indices need no
  // renumbering.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const std::size_t a = clusterOfVertex[indices[t]], b = clusterOfVertex[indices[t + 1]], c = clusterOfVertex[indices[t + 2]];
    if (a != b && b != c && a != c) kept.insert(kept.end(), {a, b, c});
  }
  mesh = ordered_json{{"vertices", sums.size()}, {"triangles", kept.size() / 3}, {"positions", merged}, {"indices", kept}};
}

// A position that is missing or not exactly three numbers becomes the origin.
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

// The uniform scale; 1 when the instance has none (only scaled and mirrored instances carry one).
double scaleOf(const pugi::xml_node& instance) {
  auto values = numbers<double>(instance.attribute("scale").value());
  if (!values || values->size() != 1 || (*values)[0] == 0) return 1.0;
  return (*values)[0];
}

KvmdStructure readStructure(const std::filesystem::path& file, std::optional<std::size_t> summaryBudget) {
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
    if (!summaryBudget)
      for (pugi::xml_node a : node.children("Attribute"))
        reference["attributes"].push_back({a.attribute("name").value(), a.attribute("value").value()});
    reference["instances"] = ordered_json::array();
    for (pugi::xml_node i : node.children("Instance"))
      reference["instances"].push_back({{"id", i.attribute("id").value()},
                                        {"name", i.attribute("name").value()},
                                        {"reference", i.attribute("reference").value()},
                                        {"position", positionOf(i)},
                                        {"rotation", rotationOf(i)},
                                        {"scale", scaleOf(i)}});
    if (pugi::xml_node mesh = node.child("Mesh")) {
      std::string error;
      auto m = meshOf(mesh, id, error);
      if (!m) return {"", error};
      reference["mesh"] = std::move(*m);
    }
    out["references"].push_back(std::move(reference));
  }
  if (summaryBudget) {
    std::size_t meshes = 0;
    for (const auto& reference : out["references"]) meshes += reference.contains("mesh");
    // Each mesh its share of the budget, and enough to keep its outline.
    const std::size_t share = std::max<std::size_t>(100, *summaryBudget / std::max<std::size_t>(meshes, 1));
    for (auto& reference : out["references"])
      if (reference.contains("mesh")) coarsen(reference["mesh"], share);
  }
  return {out.dump(-1, ' ', false, ordered_json::error_handler_t::replace), ""};
}
}  // namespace

KvmdStructure readKvmdStructure(const std::filesystem::path& file) { return readStructure(file, std::nullopt); }

KvmdStructure readKvmdSummary(const std::filesystem::path& file, std::size_t triangleBudget) {
  return readStructure(file, triangleBudget);
}

}  // namespace devserver
