#pragma once
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// What the open product session holds, one line per stored object, for a person who looks for a
// name to select (korhost objects).
struct ExportedByKORPlatform KORPLMObjectSummary {
  std::string id;
  std::string name;  // display name
  std::string type;
  std::string kind;  // "reference", "instance", "occurrence" or "document"
  // Triangles of the whole structure the object stands for; -1 for a document or no mesh.
  long long triangles = -1;
  // A document's stored files and their bytes in the vault (-1: missing).
  std::vector<std::pair<std::string, long long>> files;
};

// In stored order; empty when no session is open.
ExportedByKORPlatform std::vector<KORPLMObjectSummary> KORPLMSummarizeObjects();
