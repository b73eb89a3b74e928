/*
 * Turns an imported file into an open product database in two steps: a child process fills a
 * product draft, then the draft is built into a new database. The caller's pointer is set last, so
 * a failure in either step leaves it null.
 */
#include "host/plm/KORPLMImportedFile.h"

#include <filesystem>

#include <LUMPublishCommon/platform/KORGet3DFixedAccuracy.h>

#include "host/import/KORImportChild.h"
#include "host/plm/KORPLMDatabase.h"
#include "host/plm/KORPLMProductBuilder.h"
#include "host/system/KORWorkStop.h"

HRESULT KORPLMOpenImportedFile(const std::string& path, KORImportFormat format, std::unique_ptr<KORPLMDatabase>& database,
                               std::string& message) {
  database.reset();
  KORImportRequest request;
  request.Path = path;
  request.Format = format;
  request.LinearDeflection = KORGet3DFixedAccuracy();
  request.Deadline = KORImportDeadline();
  request.Stall = KORImportStallSetting();
  KORImportedProduct product;
  // A requested stop is told apart from a file that fails: E_ABORT against E_FAIL.
  if (!KORImportRunChild(request, product, message)) return KORWorkStop::Requested() ? E_ABORT : E_FAIL;

  auto db = std::make_unique<KORPLMDatabase>();
  db->AddType(KORImportTypes::Assembly, KORPLMBuiltinTypes::ProductReference, "");
  db->AddType(KORImportTypes::Part, KORPLMBuiltinTypes::ProductReference, "");
  db->ProviderName = "PLM1";
  db->AccessRights = {"EXPORT"};
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
  // With the error code passed in, a folder that cannot be resolved gives an empty path instead of
  // an exception.
  db->Folder = std::filesystem::weakly_canonical(folder, ec);
  db->Vault = folder;
  db->SourceName = path;
  db->SourceFormat = product.Format;
  db->SourceUnits = product.Units;
  if (!KORPLMBuildStructure(product.Draft, *db, message)) return E_FAIL;
  database = std::move(db);
  return S_OK;
}
