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

// One line of the product tree: a root reference (depth 0) or an instance below it, with the
// reference it places and the triangles of the whole structure it stands for (-1: none).
struct ExportedByKORPlatform KORPLMTreeLine {
  int depth = 0;
  std::string name;       // the root's or the instance's display name
  std::string reference;  // an instance's reference's name; "" for a root
  long long triangles = -1;
};

// The trees of the open session's root products (references no instance uses, documents aside),
// depth first, at most `limit` lines; `more` is then the count of lines left out.
ExportedByKORPlatform std::vector<KORPLMTreeLine> KORPLMProductTree(std::size_t limit, std::size_t& more);
