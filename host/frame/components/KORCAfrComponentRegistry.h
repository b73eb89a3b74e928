#pragma once
#include <map>
#include <string>

#include <LUMPublishCommon/platform/KORSmartPtr.h>

#include "host/frame/components/KORCAfrFrameComponent.h"

// The frame's registered components, by instance name. Interactive thread only.
namespace KORCAfrComponentRegistry {

using Components = std::map<std::string, KORSmartPtr<KORCAfrFrameComponent>>;
Components& All();
KORCAfrFrameComponent* Find(const std::string& instanceName);

}  // namespace KORCAfrComponentRegistry
