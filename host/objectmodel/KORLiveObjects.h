#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

class KORBaseUnknown;

// The host's accounting of live KORBaseUnknown objects. Objects that live until the process ends
// by design (the shared web-service client, the web panel) are marked so and left out.
namespace KORLiveObjects {

// Counted objects alive now, process-lifetime ones excluded.
ExportedByKORPlatform std::size_t Count();
// Class names (demangled) of the counted objects alive now, process-lifetime ones excluded.
ExportedByKORPlatform std::vector<std::string> Describe();
ExportedByKORPlatform void MarkProcessLifetime(const KORBaseUnknown* object);

// Called by KORBaseUnknown.
void Register(const KORBaseUnknown* object);
void Unregister(const KORBaseUnknown* object);

// Testing: the next `count` allocations of KORBaseUnknown objects answer null, as when the host
// runs out of memory.
ExportedByKORPlatform void FailNextAllocations(int count);
bool ConsumeAllocationFailure();

}  // namespace KORLiveObjects
