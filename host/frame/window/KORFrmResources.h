#pragma once
#include <string>

// Where the frame finds its resources (message catalogs, component description files): the
// setting KOR_RESOURCES when set, else the installed resources (share/LUMPublishCommon/resources
// of the installation the library is in), else the resources of the source tree it was built
// from.
namespace KORFrmResources {

std::string Folder();
// The path of a file in a sub-folder of the resources; empty when `name` is not a plain file
// name (a path, "." or ".."), so a name can never reach outside the folder.
std::string PathOf(const std::string& subFolder, const std::string& name);

}  // namespace KORFrmResources
