/*
 * Supplies the interface identity of menu entry points and default answers for their
 * notifications, so a derived class need only write those it cares about. The defaults touch no
 * menu; the two that test their argument fail on a null one.
 */
#include <LUMPublishCommon/platform/KORCAfrMenuEntryPointAdapter.h>

const IID IID_KORICAfrMenuEntryPoint = {0x5b1e9c3a, 0x7d42, 0x4f0e, {0x9a, 0x61, 0x3c, 0x84, 0x2e, 0x5f, 0xb0, 0x17}};
const IID& KORICAfrMenuEntryPoint::ClassId() { return IID_KORICAfrMenuEntryPoint; }
const char* KORICAfrMenuEntryPoint::ClassName() { return "KORICAfrMenuEntryPoint"; }
const char* KORCAfrMenuEntryPointAdapter::ClassName() { return "KORCAfrMenuEntryPointAdapter"; }

KORCAfrMenuEntryPointAdapter::KORCAfrMenuEntryPointAdapter() = default;
KORCAfrMenuEntryPointAdapter::~KORCAfrMenuEntryPointAdapter() = default;

HRESULT KORCAfrMenuEntryPointAdapter::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORICAfrMenuEntryPoint, KORBaseUnknown>(this, iid, out);
}

HRESULT KORCAfrMenuEntryPointAdapter::OnMenuHeadersLoaded() { return S_OK; }
HRESULT KORCAfrMenuEntryPointAdapter::OnMenuCreated(KORICAfrComponent* menu) { return menu ? S_OK : E_FAIL; }
// S_FALSE is still a success code: a test for a negative result passes, and only a comparison with
// S_OK tells it apart.
HRESULT KORCAfrMenuEntryPointAdapter::OnMenuDisplayed(KORICAfrComponent* menu) { return menu ? S_FALSE : E_FAIL; }
HRESULT KORCAfrMenuEntryPointAdapter::OnMenuItemAdded(KORICAfrComponent*) { return S_OK; }
