#pragma once
#include <functional>
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>
#include <LUMPublishCommon/platform/KORResult.h>

// How the host's logon panel logs on. Without a hook (the default) it fills the CAS form itself
// from the credential source, headless. With one (korhost --show), the hook shows the CAS page to
// the person and copies the browser's cookies into the shared store; the panel then judges the
// logon by the ticket-granting cookie as always.
namespace KORLogonPanelHook {
using Hook = std::function<HRESULT(const std::string& loginAddress)>;
// An empty hook restores the headless logon.
ExportedByKORPlatform void Set(Hook hook);
ExportedByKORPlatform const Hook& Get();
}  // namespace KORLogonPanelHook
