#pragma once
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>
#include <LUMPublishCommon/platform/KORResult.h>

// Loads modules by name, as command headers need them: lib<Module>.so from the folders of the
// host's module path, each module once for the life of the process. The module path is the
// setting KOR_MODULE_PATH (absolute folders separated by ':'; empty and relative entries are
// ignored), else the folder the host library itself was loaded from. Interactive thread only.
namespace KORModuleLoader {

// S_OK once the module is loaded (now or before). E_INVALIDARG for a name that is not a plain
// module name (empty, or holding a path separator or a dot), E_FAIL when no folder of the path
// holds a loadable library; `message` then says which folders were searched and why the last
// library found could not be loaded. E_FAIL too, without loading, when the first library found or its
// folder is writable by group or others or owned by another user than this one or root;
// `message` names the path and what to change.
ExportedByKORPlatform HRESULT Load(const std::string& moduleName, std::string& message);
ExportedByKORPlatform bool IsLoaded(const std::string& moduleName);
// The folders searched, in order.
ExportedByKORPlatform std::vector<std::string> ModulePath();

}  // namespace KORModuleLoader
