// Export of product structure and meshes to the product-structure XML file (docs/kvmd-file.md).
#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include <charconv>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "host/plm/KORPLMHostState.h"

namespace {

template <class T>
std::string Numbers(const std::vector<T>& values) {
  std::string text;
  text.reserve(values.size() * 10);
  char buffer[32];
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) text += ' ';
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, values[i]);
    text.append(buffer, end);
  }
  return text;
}

std::string Vector(const std::array<float, 3>& v) { return Numbers(std::vector<float>(v.begin(), v.end())); }

void WriteMesh(pugi::xml_node parent, const KORPLMMesh& mesh) {
  pugi::xml_node node = parent.append_child("Mesh");
  node.append_attribute("vertices") = static_cast<unsigned long long>(mesh.VertexCount());
  node.append_attribute("triangles") = static_cast<unsigned long long>(mesh.TriangleCount());
  node.append_child("Positions").text().set(Numbers(mesh.Positions).c_str());
  node.append_child("Triangles").text().set(Numbers(mesh.Indices).c_str());
}

void WriteReference(pugi::xml_node root, const KORPLMReferenceObject& reference, std::set<std::string>& written,
                    std::vector<const KORPLMReferenceObject*>& pending) {
  if (!written.insert(reference.Id()).second) return;
  pugi::xml_node node = root.append_child("Reference");
  node.append_attribute("id") = reference.Id().c_str();
  node.append_attribute("name") = reference.Name().c_str();
  node.append_attribute("type") = reference.TypeName().c_str();
  for (const auto& [name, value] : const_cast<KORPLMReferenceObject&>(reference).Attributes()) {
    pugi::xml_node attribute = node.append_child("Attribute");
    attribute.append_attribute("name") = name.c_str();
    attribute.append_attribute("value") = value.c_str();
  }
  for (KORPLMInstanceObject* instance : reference.Instances()) {
    pugi::xml_node child = node.append_child("Instance");
    child.append_attribute("id") = instance->Id().c_str();
    child.append_attribute("name") = instance->Name().c_str();
    child.append_attribute("reference") = instance->ResolveReference()->Id().c_str();
    child.append_attribute("position") = Vector(instance->Position()).c_str();
    pending.push_back(instance->ResolveReference());
  }
  if (reference.Mesh()) WriteMesh(node, *reference.Mesh());
}

// Writes through the host's file functions, which never follow a planted link.
class FileWriter : public pugi::xml_writer {
 public:
  explicit FileWriter(KORFileHandle file) : _File(file) {}
  void write(const void* data, std::size_t size) override {
    std::size_t count = 0;
    if (_Ok && (FAILED(KORFWrite(_File, data, size, &count)) || count != size)) _Ok = false;
  }
  bool Ok() const { return _Ok; }

 private:
  KORFileHandle _File;
  bool _Ok = true;
};

}  // namespace

HRESULT KORPLMExportUIServices::ExportToKVMDWithXMLMesh(const KORListPtrKORIPLMComponent& components,
                                                        const KORUnicodeString& path) {
  if (!KORPLMCurrentDatabase() || components.Size() == 0 || path.IsEmpty()) return E_INVALIDARG;
  std::vector<const KORPLMReferenceObject*> roots;
  for (int i = 1; i <= components.Size(); ++i) {
    KORPLMObject* object = components[i] ? KORPLMAsObject(components[i]) : nullptr;
    const KORPLMReferenceObject* reference = object ? object->ResolveReference() : nullptr;
    if (!reference) return E_INVALIDARG;
    roots.push_back(reference);
  }
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("ProductStructure");
  root.append_attribute("format") = "kvmd-xml";
  root.append_attribute("version") = 1;
  pugi::xml_node rootList = root.append_child("Roots");
  for (const KORPLMReferenceObject* reference : roots)
    rootList.append_child("Root").append_attribute("reference") = reference->Id().c_str();
  std::set<std::string> written;
  std::vector<const KORPLMReferenceObject*> pending(roots.rbegin(), roots.rend());
  while (!pending.empty()) {
    const KORPLMReferenceObject* next = pending.back();
    pending.pop_back();
    WriteReference(root, *next, written, pending);
  }

  KORFileHandle file = nullptr;
  if (FAILED(KORFOpen(path, "wb", &file))) return E_FAIL;
  FileWriter writer(file);
  doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
  const bool closed = SUCCEEDED(KORFClose(file));
  if (!writer.Ok() || !closed) {
    KORDeleteFile(path);
    return E_FAIL;
  }
  return S_OK;
}
