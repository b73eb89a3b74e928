#pragma once
#include "FuzzCheck.h"
#include "host/plm/KORPLMProductDraft.h"

// What any product read from a file or from the importer's answer must hold: triangles within
// their meshes, instances within the product.
inline void CheckImportedProduct(const KORPLMProductDraft& draft) {
  for (const auto& reference : draft.References)
    if (reference.Mesh)
      for (std::uint32_t index : reference.Mesh->Indices)
        FuzzCheck(index < reference.Mesh->VertexCount(), "a triangle uses a vertex its mesh does not have");
  for (const auto& instance : draft.Instances)
    FuzzCheck(instance.Parent < draft.References.size() && instance.Reference < draft.References.size(),
              "an instance links a reference the product does not hold");
}
