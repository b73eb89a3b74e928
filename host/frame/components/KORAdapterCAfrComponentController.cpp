/*
 * Connects controller objects to the KORICAfrComponentController interface through a separate tie
 * object. Asking a controller for that interface makes a new tie, which holds a reference on the
 * controller and forwards HandleEvent to it. The controller base also supplies defaults for events
 * and type names, and can write its releases to the journal.
 */
#include <LUMPublishCommon/platform/KORAdapterCAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORTIEKORICAfrComponentController.h>

#include <cstring>

#include "host/frame/window/KORFrmJournal.h"

namespace {

// Exposes KORICAfrComponentController for a controller object, which it keeps alive.
class KORTieCAfrComponentController : public KORICAfrComponentController {
 public:
  explicit KORTieCAfrComponentController(KORAdapterCAfrComponentController* implementation)
      : _Implementation(implementation) {
    // Paired with the Release in the destructor; without it the controller could go while a caller
    // still holds the tie.
    _Implementation->AddRef();
  }
  ~KORTieCAfrComponentController() override { _Implementation->Release(); }
  // A copied tie would release the controller a second time without having added a reference.
  KORTieCAfrComponentController(const KORTieCAfrComponentController&) = delete;
  KORTieCAfrComponentController& operator=(const KORTieCAfrComponentController&) = delete;

  HRESULT QueryInterface(const IID& iid, void** out) override {
    // The tie answers for its own interface and the base one, so these queries do not make a
    // further tie.
    if (iid == KORICAfrComponentController::ClassId() || iid == KORBaseUnknown::ClassId())
      return KORQueryAs<KORICAfrComponentController, KORBaseUnknown>(this, iid, out);
    // Other interfaces come from the controller itself, so the pointer given out may belong to
    // another object than this tie.
    return _Implementation->QueryInterface(iid, out);
  }
  HRESULT HandleEvent(KORCAfrComponentControllerArg* event) override { return _Implementation->HandleEvent(event); }

 private:
  KORAdapterCAfrComponentController* _Implementation;
};

}  // namespace

HRESULT KORCreateTIEKORICAfrComponentController(KORAdapterCAfrComponentController* implementation,
                                                KORICAfrComponentController*& tie) {
  // Cleared first, so the caller gets null and not an old pointer when the call fails.
  tie = nullptr;
  if (!implementation) return E_INVALIDARG;
  tie = new KORTieCAfrComponentController(implementation);
  return tie ? S_OK : E_OUTOFMEMORY;
}

KORAdapterCAfrComponentController::KORAdapterCAfrComponentController() = default;
KORAdapterCAfrComponentController::~KORAdapterCAfrComponentController() = default;

HRESULT KORAdapterCAfrComponentController::QueryInterface(const IID& iid, void** out) {
  // Each query makes another tie, so two pointers to this interface from one controller differ and
  // cannot be compared to tell whether the controller is the same.
  if (iid == KORICAfrComponentController::ClassId()) {
    if (!out) return E_INVALIDARG;
    KORICAfrComponentController* tie = nullptr;
    const HRESULT result = KORCreateTIEKORICAfrComponentController(this, tie);
    *out = tie;
    return result;
  }
  return KORBaseUnknown::QueryInterface(iid, out);
}

unsigned long KORAdapterCAfrComponentController::Release() {
  // The journal tells it when a test asks, so the order of a controller's releases can be seen.
  if (!KORFrmJournal::TellsReleases()) return KORBaseUnknown::Release();
  // Must be read before the release, which may destroy this object.
  const char* className = IsA();  // a class's static name: it outlives the object
  const unsigned long left = KORBaseUnknown::Release();
  // Only local values are used from here on, since the object may be gone. With two references
  // held, the entry reads "Release, 1 left".
  KORFrmJournal::AddRelease(className, "Release, " + std::to_string(left) + " left");
  return left;
}

// Accepts every event and does nothing; a derived controller overrides this to react.
HRESULT KORAdapterCAfrComponentController::HandleEvent(KORCAfrComponentControllerArg*) { return S_OK; }

KORMetaClass* KORAdapterCAfrComponentController::GetMetaObject() const { return MetaObject(); }
const char* KORAdapterCAfrComponentController::IsA() const { return ClassName(); }
// Compares with this class's name and the base's only, so a derived class must override it to be
// known by its own name. A null name gives false.
bool KORAdapterCAfrComponentController::IsAKindOf(const char* className) const {
  return className &&
         (std::strcmp(className, ClassName()) == 0 || std::strcmp(className, KORBaseUnknown::ClassName()) == 0);
}
const char* KORAdapterCAfrComponentController::ClassName() { return "KORAdapterCAfrComponentController"; }
