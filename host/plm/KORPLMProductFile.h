#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <LUMPublishCommon/platform/KORResult.h>

class KORPLMDatabase;

// Reads a product file (JSON, format in docs/product-file.md) into a new database. Relative
// vault folders are taken from `baseDirectory`. On failure answers E_FAIL (E_INVALIDARG for
// malformed JSON) and a message that names the problem and where it is; never throws.
HRESULT KORPLMReadProductFile(const std::string& jsonText, const std::filesystem::path& baseDirectory,
                              std::unique_ptr<KORPLMDatabase>& database, std::string& message);
