/*
 * Reads the open database into plain records that hold copies, either as a flat list or as a tree;
 * without an open database both answer empty. Both take their triangle counts from one recursive
 * sum, whose map of known totals lives for a single call, so a later call counts the database as
 * it is then.
 */
#include "host/plm/KORPLMObjectSummary.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "host/plm/KORPLMDatabase.h"
#include "host/plm/KORPLMHostState.h"
#include "host/plm/KORPLMMesh.h"
#include "host/plm/KORPLMObjects.h"

namespace {

// Own mesh plus the structure below, each reference counted once per use; remembered per
// reference so that a large tree is walked once.
long long StructureTriangles(KORPLMReferenceObject* reference, std::map<KORPLMReferenceObject*, long long>& known) {
  if (const auto it = known.find(reference); it != known.end()) return it->second;
  long long total = reference->Mesh() ? static_cast<long long>(reference->Mesh()->TriangleCount()) : 0;
  known[reference] = 0;  // a cycle, which the loader refuses anyway, adds nothing
  // A part of 100 triangles placed three times under an assembly without a mesh adds up to 300;
  // the second and third time its total comes from the map.
  for (KORPLMInstanceObject* instance : reference->Instances())
    if (KORPLMReferenceObject* used = instance->ResolveReference()) total += StructureTriangles(used, known);
  known[reference] = total;
  return total;
}

}  // namespace

std::vector<KORPLMObjectSummary> KORPLMSummarizeObjects() {
  std::vector<KORPLMObjectSummary> summaries;
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  if (!db) return summaries;
  std::map<KORPLMReferenceObject*, long long> known;
  for (KORPLMObject* object : db->Objects()) {
    KORPLMObjectSummary s;
    s.id = object->Id();
    s.name = object->Name();
    s.type = object->TypeName();
    if (auto* document = dynamic_cast<KORPLMDocumentObject*>(object)) {
      s.kind = "document";
      for (const std::string& file : document->Files()) {
        std::error_code ec;
        // The error code keeps a missing file from throwing, so one lost file costs its size and
        // not the whole list.
        const auto bytes = std::filesystem::file_size(db->Vault / file, ec);
        s.files.emplace_back(file, ec ? -1 : static_cast<long long>(bytes));
      }
    } else {
      s.kind = dynamic_cast<KORPLMReferenceObject*>(object)    ? "reference"
               : dynamic_cast<KORPLMInstanceObject*>(object)   ? "instance"
               : dynamic_cast<KORPLMOccurrenceObject*>(object) ? "occurrence"
                                                               : "object";
      // An instance or occurrence resolves to the reference it stands for, so it shows the count
      // of that whole structure; a count of 0 is reported as -1.
      if (KORPLMReferenceObject* reference = object->ResolveReference()) {
        const long long triangles = StructureTriangles(reference, known);
        s.triangles = triangles > 0 ? triangles : -1;
      }
    }
    summaries.push_back(std::move(s));
  }
  return summaries;
}

std::vector<KORPLMTreeLine> KORPLMProductTree(std::size_t limit, std::size_t& more) {
  std::vector<KORPLMTreeLine> lines;
  more = 0;
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  if (!db) return lines;
  std::set<KORPLMReferenceObject*> used;
  for (KORPLMObject* object : db->Objects())
    if (auto* instance = dynamic_cast<KORPLMInstanceObject*>(object)) used.insert(instance->ResolveReference());
  std::map<KORPLMReferenceObject*, long long> known;
  auto add = [&](int depth, const std::string& name, KORPLMReferenceObject* reference, bool root) {
    // Past the limit the walk goes on and only counts: 5 lines with a limit of 2 give 2 lines and
    // a `more` of 3.
    if (lines.size() >= limit) {
      ++more;
      return;
    }
    const long long triangles = StructureTriangles(reference, known);
    lines.push_back({depth, name, root ? std::string() : reference->Name(), triangles > 0 ? triangles : -1});
  };
  // Depth first without recursion; the loader has bounded the depth and refused cycles.
  struct Item {
    KORPLMReferenceObject* reference;
    std::size_t next;
  };
  for (KORPLMObject* object : db->Objects()) {
    auto* root = dynamic_cast<KORPLMReferenceObject*>(object);
    // A reference that some instance places appears below its parent instead, and one with neither
    // instances nor a mesh has nothing to show.
    if (!root || used.count(root) || (root->Instances().empty() && !root->Mesh())) continue;
    add(0, root->Name(), root, true);
    std::vector<Item> stack{{root, 0}};
    while (!stack.empty()) {
      Item& top = stack.back();
      if (top.next == top.reference->Instances().size()) {
        stack.pop_back();
        continue;
      }
      // `next` moves on before the push below, which may move the stack's items and leave `top`
      // dangling.
      KORPLMInstanceObject* instance = top.reference->Instances()[top.next++];
      KORPLMReferenceObject* placed = instance->ResolveReference();
      // The stack's size is the depth: with only the root on it, the instance is at depth 1.
      add(static_cast<int>(stack.size()), instance->Name(), placed, false);
      stack.push_back({placed, 0});
    }
  }
  return lines;
}
