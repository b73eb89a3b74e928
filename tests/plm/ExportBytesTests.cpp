// The export writes straight to the file; these tests hold its bytes to those of the way it was
// written before (a whole document built with the XML library, then saved), rebuilt here from
// the same product description.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORIDstAbstractionGenerator.h>
#include <LUMPublishCommon/platform/KORNRXNavPLMServices.h>
#include <LUMPublishCommon/platform/KOROmbLifeCycleRootsBag.h>
#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>
#include <LUMPublishCommon/platform/KORPLMID.h>

#include <charconv>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <random>
#include <set>
#include <sstream>

#include "host/plm/KORPLMSession.h"
#include "tests/support/TempDir.h"

namespace {

// One placement of a part inside another. The reference is the id of the placed Part and must
// exist in the same list, since byId.at throws otherwise; the position is relative to the part
// that holds it.
struct Use {
  std::string id, name, reference;
  std::array<float, 3> position;
};

// The map sorts attributes by byte value, which sets their order in the expected file: V_owner, Z,
// empty for the top assembly, whatever order they were given in.
struct Part {
  std::string id, name, type;
  std::map<std::string, std::string> attributes;
  std::vector<float> positions;  // none: no mesh
  std::vector<std::uint32_t> triangles;
  std::vector<Use> instances;
};

// Needs at least one vertex, because the first two coordinates are overwritten after the fill.
std::vector<float> RandomPositions(std::mt19937& random, std::size_t vertices) {
  std::uniform_real_distribution<float> coordinate(-1000, 1000);
  std::vector<float> out(vertices * 3);
  for (float& v : out) v = coordinate(random);
  out[0] = -0.0f;  // signed zero and a tiny number are written as they are
  out[1] = 1e-30f;
  return out;
}

// Both bounds of the distribution are included, hence vertices - 1; with no vertices that would
// wrap around. Indexes count within the part's own mesh.
std::vector<std::uint32_t> RandomTriangles(std::mt19937& random, std::size_t vertices, std::size_t triangles) {
  std::uniform_int_distribution<std::uint32_t> index(0, static_cast<std::uint32_t>(vertices - 1));
  std::vector<std::uint32_t> out(triangles * 3);
  for (auto& i : out) i = index(random);
  return out;
}

// Names that need escaping in attribute values: every character the old writer treated alike or
// apart, a value that ends at an embedded NUL, and text beyond ASCII.
const std::string Tricky = std::string("a&b<c>d\"e'f\tg\nh\ri\x01j\x1f") + "k é ü 漢" + std::string("\0tail", 5);

// The fixed seed gives the same meshes to the session and to the expected text in each run. The
// order of the random calls matters too: moving one changes the meshes after it.
std::vector<Part> Sample() {
  std::mt19937 random(7);
  std::vector<Part> parts;
  parts.push_back({"asm", "Assembly " + Tricky, "Part", {{"V_owner", Tricky}, {"empty", ""}, {"Z", "last"}}, {}, {}, {}});
  // "leaf" is reached by two instances here and once more through "sub", so the export has to
  // write it once and refer to it three times. The second position should come out as "-0 3e+07
  // 0.33333334".
  parts[0].instances = {{"u1", "first", "sub", {10, -20.5f, 0.1f}},
                        {"u2", Tricky, "leaf", {-0.0f, 3e7f, 1.0f / 3}},
                        {"u3", "again", "leaf", {1, 2, 3}}};
  parts.push_back({"sub", "Sub", "Part", {}, {}, {}, {{"u4", "deep", "leaf", {0.25f, 0.5f, 0.75f}}}});
  parts.push_back({"leaf", "Leaf", "Part", {{"V_description", "a leaf"}}, RandomPositions(random, 500), {}, {}});
  parts.back().triangles = RandomTriangles(random, 500, 900);
  parts.push_back({"bare", "Bare", "Part", {}, {}, {}, {}});  // no attribute, no mesh, no instance
  parts.push_back({"solo", "Solo", "Part", {}, RandomPositions(random, 3), {0, 1, 2}, {}});
  // Large enough to be formatted in several blocks, on several threads.
  parts.push_back({"big", "Big", "Part", {}, RandomPositions(random, 70'000), {}, {}});
  parts.back().triangles = RandomTriangles(random, 70'000, 110'000);
  // Hangs the large part under the top assembly, so exporting "asm" covers it as well. Indexing
  // parts anew matters, as push_back may have moved the elements.
  parts[0].instances.push_back({"u5", "big one", "big", {5, 6, 7}});
  return parts;
}

// Empty attributes, meshes and instance lists leave their key out, so the loader meets parts
// without them. Floats widen to double exactly and are dumped so that they read back unchanged,
// the sign of -0 included.
std::string ProductJson(const std::vector<Part>& parts) {
  nlohmann::json references = nlohmann::json::array();
  for (const Part& part : parts) {
    nlohmann::json r = {{"id", part.id}, {"name", part.name}, {"type", part.type}};
    if (!part.attributes.empty()) r["attributes"] = part.attributes;
    if (!part.positions.empty()) r["mesh"] = {{"positions", part.positions}, {"triangles", part.triangles}};
    // push_back turns the missing "instances" value into an array on the first use.
    for (const Use& use : part.instances)
      r["instances"].push_back({{"id", use.id}, {"name", use.name}, {"reference", use.reference}, {"position", use.position}});
    references.push_back(r);
  }
  return nlohmann::json{{"types", {{{"name", "Part"}, {"base", "NRXReference"}}}}, {"references", references}}.dump();
}

// The old writer, as it was: numbers built as text, a document, then saved.
template <class T>
std::string Numbers(const std::vector<T>& values) {
  std::string text;
  // Enough for the shortest text of any float, at most 15 characters, and of a 32-bit index, at
  // most 10.
  char buffer[32];
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) text += ' ';
    // to_chars writes no terminator, so the returned end pointer bounds the text. The values 10,
    // -20.5f and 0.1f give "10 -20.5 0.1".
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, values[i]).ptr);
  }
  return text;
}

// The vectors are flat, three numbers to a vertex or triangle, while the attributes give the count
// of triples. The order of the append calls is the order in the file.
void OldMesh(pugi::xml_node parent, const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles) {
  pugi::xml_node node = parent.append_child("Mesh");
  node.append_attribute("vertices") = static_cast<unsigned long long>(positions.size() / 3);
  node.append_attribute("triangles") = static_cast<unsigned long long>(triangles.size() / 3);
  node.append_child("Positions").text().set(Numbers(positions).c_str());
  node.append_child("Triangles").text().set(Numbers(triangles).c_str());
}

struct Distiller {  // the one mesh the old generator made of a whole structure
  std::string id, name;
  std::map<std::string, std::string> attributes;
  std::vector<float> positions;
  std::vector<std::uint32_t> triangles;
};

// Walks the structure with a stack and writes each reference once. With a distiller it writes that
// single reference instead, and the roots are only listed. Text passes through c_str(), so a value
// ends at its first NUL.
std::string OldExport(const std::vector<Part>& parts, const std::vector<std::string>& roots, const Distiller* distiller) {
  std::map<std::string, const Part*> byId;
  for (const Part& p : parts) byId[p.id] = &p;
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("ProductStructure");
  root.append_attribute("format") = "kvmd-xml";
  root.append_attribute("version") = 1;
  pugi::xml_node list = root.append_child("Roots");
  for (const std::string& id : roots) list.append_child("Root").append_attribute("reference") = id.c_str();
  if (distiller) {
    pugi::xml_node node = root.append_child("Reference");
    node.append_attribute("id") = distiller->id.c_str();
    node.append_attribute("name") = distiller->name.c_str();
    node.append_attribute("type") = "KOR_Distiller_Ref";
    for (const auto& [name, value] : distiller->attributes) {
      pugi::xml_node a = node.append_child("Attribute");
      a.append_attribute("name") = name.c_str();
      a.append_attribute("value") = value.c_str();
    }
    OldMesh(node, distiller->positions, distiller->triangles);
  }
  std::set<std::string> written;
  // Filled in reverse so that the first root is popped first. With a distiller both iterators are
  // rend(), which leaves the stack empty and skips the walk.
  std::vector<std::string> pending(distiller ? roots.rend() : roots.rbegin(), roots.rend());
  while (!pending.empty()) {
    const Part& part = *byId.at(pending.back());
    pending.pop_back();
    // A part can be pushed several times before it is written, so duplicates are dropped here, at
    // the pop. For "asm" the order becomes asm, big, leaf, sub: the last instance is followed
    // first.
    if (!written.insert(part.id).second) continue;
    pugi::xml_node node = root.append_child("Reference");
    node.append_attribute("id") = part.id.c_str();
    node.append_attribute("name") = part.name.c_str();
    node.append_attribute("type") = part.type.c_str();
    for (const auto& [name, value] : part.attributes) {
      pugi::xml_node a = node.append_child("Attribute");
      a.append_attribute("name") = name.c_str();
      a.append_attribute("value") = value.c_str();
    }
    for (const Use& use : part.instances) {
      pugi::xml_node child = node.append_child("Instance");
      child.append_attribute("id") = use.id.c_str();
      child.append_attribute("name") = use.name.c_str();
      child.append_attribute("reference") = use.reference.c_str();
      child.append_attribute("position") = Numbers(std::vector<float>(use.position.begin(), use.position.end())).c_str();
      pending.push_back(use.reference);
    }
    // The mesh goes after attributes and instances, and a part without positions gets no Mesh
    // element.
    if (!part.positions.empty()) OldMesh(node, part.positions, part.triangles);
  }
  std::ostringstream out;
  // Saving adds the XML declaration and indents by two spaces; both belong to the compared bytes.
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// The old generator's flattening: own mesh first, then each instance's, offsets summed from the top.
void Flatten(const std::map<std::string, const Part*>& byId, const Part& part, std::array<float, 3> offset,
             Distiller& out) {
  // Vertices gathered so far, added to each index so that it still points at its own mesh. From
  // "asm", the three copies of "leaf" start at 0, 500 and 1000, and "big" at 1500.
  const auto base = static_cast<std::uint32_t>(out.positions.size() / 3);
  for (std::size_t i = 0; i < part.positions.size(); ++i) out.positions.push_back(part.positions[i] + offset[i % 3]);
  for (std::uint32_t index : part.triangles) out.triangles.push_back(base + index);
  for (const Use& use : part.instances) {
    // A copy for each instance, so siblings do not add up. Offsets are summed in float from the
    // top down, and another order could round differently and change the bytes. "leaf" under "sub"
    // gets x = 10 + 0.25.
    std::array<float, 3> moved = offset;
    for (std::size_t i = 0; i < 3; ++i) moved[i] += use.position[i];
    Flatten(byId, *byId.at(use.reference), moved, out);
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens the generated sample for each test and exports to one path in its own folder. The parts
// are kept because the expected text is rebuilt from them.
class ExportBytes : public testing::Test {
 protected:
  void SetUp() override {
    std::string message;
    ASSERT_EQ(KORPLMSession::OpenText(ProductJson(_Parts), _Dir.str(), message), S_OK) << message;
  }
  void TearDown() override {
    // The thread count and the session are static state, so both are put back before the next
    // test.
    KORPLMSession::SetThreads(0);
    KORPLMSession::Close();
  }
  std::string Export(const std::vector<KORBaseUnknown*>& components) {
    KORListPtrKORIPLMComponent list;
    // Keeps the component interfaces held until the export has returned.
    std::vector<KORIPLMComponent_var> held;
    for (KORBaseUnknown* c : components) {
      held.emplace_back(c);
      list.Append(held.back());
    }
    // Each export reuses this name, so a test with several exports also needs an existing file to
    // be replaced completely.
    const std::string path = (_Dir.path() / "out.kvmd").string();
    EXPECT_EQ(KORPLMExportUIServices::ExportToKVMDWithXMLMesh(list, KORUnicodeString(std::string_view(path))), S_OK);
    return ReadAll(path);
  }
  std::vector<Part> _Parts = Sample();
  TempDir _Dir;
};

TEST_F(ExportBytes, ProductStructureIsWrittenByteForByteAsBefore) {
  // Covers a nested assembly, a lone mesh, a part with nothing in it, and several roots where
  // "leaf" is both a root and reachable from "asm".
  const std::vector<std::vector<std::string>> cases = {{"asm"}, {"leaf"}, {"bare"}, {"solo", "asm", "leaf"}};
  for (unsigned threads : {1u, 4u})
  for (const auto& roots : cases) {
    KORPLMSession::SetThreads(threads);
    std::vector<KORBaseUnknown*> components;
    for (const std::string& id : roots) components.push_back(KORPLMSession::Find(id));
    const std::string written = Export(components);
    const std::string expected = OldExport(_Parts, roots, nullptr);
    ASSERT_EQ(written.size(), expected.size()) << roots[0] << ", threads " << threads;
    // Compared as a bool, so a mismatch does not print both texts, which run to megabytes when
    // "big" is included.
    EXPECT_TRUE(written == expected) << roots[0] << ", threads " << threads;
  }
}

TEST_F(ExportBytes, GeneratedWholeMeshIsWrittenAsTheOldFlattenedOne) {
  std::map<std::string, const Part*> byId;
  for (const Part& p : _Parts) byId[p.id] = &p;
  KORIDstAbstractionGenerator* generator = nullptr;
  ASSERT_EQ(KORCreateDstAbstractionGenerator(generator), S_OK);
  for (const char* id : {"asm", "bare", "solo"}) {
    KORPLMSession::SetThreads(3);
    KORBaseUnknown_var result;
    KOROmbLifeCycleRootsBag roots;
    ASSERT_EQ(generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find(id)), result, roots, 0), S_OK);
    // The generator chooses the id of its result, so it is read back and used for both the root
    // and the reference of the expected file.
    KORPLMID plmId;
    KORNRXNavPLMServices::GetPLMID(KORIPLMComponent_var(result), plmId, 0, 0);
    const Part& source = *byId.at(id);
    // For "asm" the name holds a NUL ahead of the suffix, so the expected attribute ends before "
    // (simplified)". "bare" has no mesh, yet its generated reference still gets a Mesh element
    // with zero counts.
    Distiller distiller{plmId.GetText().Str(), source.name + " (simplified)", source.attributes, {}, {}};
    Flatten(byId, source, {0, 0, 0}, distiller);
    const std::string written = Export({result.get()});
    const std::string expected = OldExport(_Parts, {distiller.id}, &distiller);
    ASSERT_EQ(written.size(), expected.size()) << id;
    EXPECT_TRUE(written == expected) << id;
  }
  generator->Release();
}

}  // namespace
