// The host's reader of the importer's answer on any bytes (a damaged or hostile importer writes
// them): it reads a sound product or refuses with a sentence, and what it reads holds together,
// so that the product built from it is made or refused, never broken.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "ImportProductCheck.h"
#include "host/import/KORImportDraftStream.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/plm/KORPLMDatabase.h"
#include "host/plm/KORPLMProductBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t liveBefore = KORLiveObjects::Count();
  std::size_t at = 0;
  KORImportedProduct product;
  std::string problem;
  // Small pieces at a time, as a pipe gives them.
  const bool read = KORImportDraftStream::Read(
      [&](char* into, std::size_t wanted) {
        const std::size_t n = std::min({wanted, size - at, std::size_t{7}});
        std::memcpy(into, data + at, n);
        at += n;
        return n;
      },
      product, problem);
  if (!read) {
    FuzzCheck(!problem.empty(), "a refused answer has no sentence");
    FuzzCheck(product.Draft.References.empty() && product.Draft.Instances.empty(), "a refused answer left a product");
    return 0;
  }
  const auto& draft = product.Draft;
  CheckImportedProduct(draft);
  {
    KORPLMDatabase database;
    database.AddType(KORImportTypes::Assembly, KORPLMBuiltinTypes::ProductReference, "");
    database.AddType(KORImportTypes::Part, KORPLMBuiltinTypes::ProductReference, "");
    std::string message;
    if (!KORPLMBuildStructure(draft, database, message)) FuzzCheck(!message.empty(), "a refused structure has no sentence");
  }
  FuzzCheck(KORLiveObjects::Count() == liveBefore, "counted objects outlived the input");
  return 0;
}
