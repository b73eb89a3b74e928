/*
 * Lists the stored objects of the open database, with file sizes for documents and triangle totals
 * for the rest. The totals come from a recursive walk down the instances, whose results are kept
 * in one map for the whole listing, so a reference shared by many objects is added up once.
 * Without an open database the list is empty.
 */
#include "host/plm/KORPLMObjectSummary.h"

#include <filesystem>
#include <map>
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
  // The sum is taken per use, not per distinct reference: one with 100 triangles that is used by
  // three instances adds 300.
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
        // The form with an error code doesn't throw, so a file that can't be measured gets -1 and
        // the listing goes on.
        const auto bytes = std::filesystem::file_size(db->Vault / file, ec);
        s.files.emplace_back(file, ec ? -1 : static_cast<long long>(bytes));
      }
    } else {
      s.kind = dynamic_cast<KORPLMReferenceObject*>(object)    ? "reference"
               : dynamic_cast<KORPLMInstanceObject*>(object)   ? "instance"
               : dynamic_cast<KORPLMOccurrenceObject*>(object) ? "occurrence"
                                                               : "object";
      // Instances and occurrences are counted through the reference they stand for.
      if (KORPLMReferenceObject* reference = object->ResolveReference()) {
        const long long triangles = StructureTriangles(reference, known);
        // A total of 0 is reported as -1, the value for no mesh.
        s.triangles = triangles > 0 ? triangles : -1;
      }
    }
    summaries.push_back(std::move(s));
  }
  return summaries;
}
