#pragma once
#include <memory>
#include <string>

#include <LUMPublishCommon/platform/KORResult.h>

#include "host/import/KORImportFormat.h"

class KORPLMDatabase;

// Opens a CAD or mesh file as a product database: the importer reads and tessellates it in a
// process of its own (host/import/KORImportChild.h), at the frame's fixed 3D accuracy as the
// linear deflection, and its structure becomes references of the types "Product" (assemblies)
// and "Part", instances and occurrences, with the provider "PLM1" and the right "EXPORT", as a
// product file without a provider gets. E_FAIL and a sentence when it cannot be opened.
HRESULT KORPLMOpenImportedFile(const std::string& path, KORImportFormat format, std::unique_ptr<KORPLMDatabase>& database,
                               std::string& message);
