#pragma once
// Symbols of the host platform library that modules link against.
#define ExportedByKORPlatform __attribute__((visibility("default")))
