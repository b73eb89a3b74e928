#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORBaseUnknown.h>

// The creators the module's dictionary entries name, exported under their plain names for the
// host. Each answers the new object with one reference, or null when no memory was obtained.
extern "C" {

// The menu entry points as BOA extensions of their late types.
ExportedByLUMPublishCommon KORBaseUnknown* CreateBOAKORICAfrMenuEntryPointKORLUMPublishMenuEntryPoints(
    KORBaseUnknown* object, KORBaseUnknown* secondObject);
ExportedByLUMPublishCommon KORBaseUnknown* CreateBOAKORICAfrMenuEntryPointKORLUMShareToCommunityMenuEntryPoints(
    KORBaseUnknown* object, KORBaseUnknown* secondObject);

// The forwarding object of KORICAfrComponentController for a share panel controller: for
// `object` when it is one, else for a new controller that belongs to no command (it ignores every
// event). Null for an object of another class.
ExportedByLUMPublishCommon KORBaseUnknown* CreateTIEKORICAfrComponentControllerKORLUMShareToCommunityController(
    KORBaseUnknown* object, KORBaseUnknown* secondObject);

// Tells a host that this library is the module; answers 1.
ExportedByLUMPublishCommon int LUMPublishCommonModuleMarker();
}
