#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <LUMPublishCommon/platform/KORResult.h>

class KORPLMDatabase;

// Reads a product file (JSON, format in docs/product-file.md) into a new database. The vault
// folder is taken from `baseDirectory`, and stored files stay inside it; `sourceName` names the
// file in messages ("" for a text). On failure answers E_FAIL (E_INVALIDARG for malformed JSON,
// E_ABORT when the host's work was asked to stop on the way, KORWorkStop) and a message that names
// the problem and where it is (the line and column of malformed JSON); never throws.
HRESULT KORPLMReadProductFile(const std::string& jsonText, const std::filesystem::path& baseDirectory,
                              std::unique_ptr<KORPLMDatabase>& database, std::string& message,
                              const std::string& sourceName = "");
