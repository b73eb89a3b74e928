#pragma once
#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Testing API of the host's logon panel.
namespace KORLogonPanelTestControls {

// A panel whose browser keeps the CAS ticket-granting cookie in a store of its own, as an embedded
// browser may: it logs on as always (the service's session, opened on the way back to the
// service, lands in the shared store) and answers 0, but leaves no "CASTGC" in the shared store.
// Off by default; the test that turns it on turns it off again.
ExportedByKORPlatform void SetKeepsTicketCookie(bool keeps);

}  // namespace KORLogonPanelTestControls
