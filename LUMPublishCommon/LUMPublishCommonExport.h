#pragma once
// Symbols of the module that other modules call or derive from.
#define ExportedByLUMPublishCommon __attribute__((visibility("default")))
