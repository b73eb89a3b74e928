#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/plm/KORPLMMesh.h"
#include "host/plm/KORPLMPlacement.h"

// The product structure of a file before it becomes objects of the database: references with
// their meshes and the instances that place them. The product-file loader fills one from its
// JSON, the importer of CAD and mesh files from what the CAD kernel read; KORPLMBuildStructure
// turns either into the same objects.
struct KORPLMDraftReference {
  std::string Id, Name, Type;
  std::map<std::string, std::string> Attributes;
  std::shared_ptr<const KORPLMMesh> Mesh;  // null: none
};

struct KORPLMDraftInstance {
  std::size_t Parent = 0, Reference = 0;  // positions in KORPLMProductDraft::References
  std::string Id, Name, Type;
  std::map<std::string, std::string> Attributes;
  KORPLMPlacement Placement;
};

struct KORPLMProductDraft {
  std::vector<KORPLMDraftReference> References;
  std::vector<KORPLMDraftInstance> Instances;  // in the order of their parents, then their own
};
