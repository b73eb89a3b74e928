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
// library found could not be loaded. E_FAIL too, without loading, when the first library found
// could have been put there by another user (KORModuleFile states the rules: every folder from
// "/" down to the file, links followed, and the file belong to this user or root and are
// writable by no one else, sticky folders excepted); `message` then reads "refusing to load
// PATH: " and names the folder or the file and what to change. The file is opened once and that
// open file is loaded, never the name again. A module's own dependencies are found by the
// system's library search (its RUNPATH or the linker's folders); "$ORIGIN" there names
// /proc/self/fd, not the module's folder.
ExportedByKORPlatform HRESULT Load(const std::string& moduleName, std::string& message);
ExportedByKORPlatform bool IsLoaded(const std::string& moduleName);
// The real path of the file a loaded module was loaded from; empty when it is not loaded.
ExportedByKORPlatform std::string PathOf(const std::string& moduleName);
// The address of a symbol a loaded module exports (dlsym); null when the module is not loaded or
// exports no such symbol.
ExportedByKORPlatform void* Symbol(const std::string& moduleName, const char* symbol);
// The folders searched, in order.
ExportedByKORPlatform std::vector<std::string> ModulePath();

}  // namespace KORModuleLoader
