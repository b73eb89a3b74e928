#include <LUMPublishCommon/platform/KORCAfrComponentServices.h>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include "host/frame/components/KORCAfrComponentRegistry.h"
#include "host/frame/components/KORCAfrDescriptionFile.h"
#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/window/KORFrmResources.h"

namespace KORCAfrComponentRegistry {

Components& All() {
  // Never deleted, so the components are not released during static destruction at process exit.
  static auto* components = new Components;
  return *components;
}

KORCAfrFrameComponent* Find(const std::string& instanceName) {
  auto it = All().find(instanceName);
  return it == All().end() ? nullptr : it->second.get();
}

}  // namespace KORCAfrComponentRegistry

HRESULT KORCAfrComponentServices::KORCAfrGetComponent(const KORString& instanceName, KORICAfrComponent*& component) {
  component = KORCAfrComponentRegistry::Find(instanceName.Str());
  if (!component) return E_FAIL;
  component->AddRef();
  return S_OK;
}

HRESULT KORCAfrComponentServices::KORCAfrInstantiateComponent(const KORString& descriptionFile,
                                                              const KORString& componentName,
                                                              const KORString& instanceName,
                                                              KORICAfrComponent*& component) {
  component = nullptr;
  if (instanceName.IsEmpty() || KORCAfrComponentRegistry::Find(instanceName.Str())) return E_INVALIDARG;
  const std::string path = KORFrmResources::PathOf("components", descriptionFile.Str());
  std::string error = "the description file name \"" + descriptionFile.Str() + "\" is not a plain file name";
  auto built = path.empty() ? KORSmartPtr<KORCAfrFrameComponent>()
                            : KORCAfrDescriptionFile::Build(path, componentName.Str(), error);
  if (!built) {
    KORFrmJournal::Add({KORFrmJournal::Kind::Component, instanceName.Str(), "", "not created: " + error, 0});
    return E_FAIL;
  }
  built->Rename(instanceName.Str());
  built->StartHidden();
  if (const char* autoLogin = KORGetEnv("KORCEF_AUTOLOGIN")) built->NoteAutoLoginAtCreation(std::string(autoLogin));
  // The frame keeps a registered component until the process ends.
  built->DeclareProcessLifetime();
  KORCAfrComponentRegistry::All()[instanceName.Str()] = built;
  component = built.detach();
  return S_OK;
}
