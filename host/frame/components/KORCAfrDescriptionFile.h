#pragma once
#include <string>

#include <LUMPublishCommon/platform/KORSmartPtr.h>

#include "host/frame/components/KORCAfrFrameComponent.h"

// Component description files: XML files of the frame's resources (folder components/) that
// describe component trees. Format: docs/components.md.
namespace KORCAfrDescriptionFile {

// Builds the top-level component named `componentName` of the file. Null with `error` in words
// when the file cannot be read or parsed or holds no such component. A web viewer's kind is the
// setting KOR_URL_VIEWER when set, else its "viewer" attribute.
KORSmartPtr<KORCAfrFrameComponent> Build(const std::string& path, const std::string& componentName, std::string& error);

}  // namespace KORCAfrDescriptionFile
