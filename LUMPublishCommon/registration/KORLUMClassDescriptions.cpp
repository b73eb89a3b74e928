// Class descriptions of the entry points and the controller: one static per class, made on first
// need by the registration, the creators or the object model's questions, whichever comes first.
#include <cstring>

#include <LUMPublishCommon/platform/KORAdapterCAfrComponentController.h>
#include <LUMPublishCommon/platform/KORCAfrMenuEntryPointAdapter.h>
#include <LUMPublishCommon/platform/KORMetaClass.h>

#include "LUMPublishCommon/menus/KORLUMPublishMenuEntryPoints.h"
#include "LUMPublishCommon/menus/KORLUMShareToCommunityMenuEntryPoints.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityController.h"

namespace {

constexpr const char* kFramework = "LUMPublishOnLUMCom";
// The kind has to agree with how the class is instantiated: the two menu classes go through
// ToCreateBOA, the controller through a forwarding TIE object.
constexpr int kTieImplementation = 1;
constexpr int kBoaExtension = 2;

// These null values are constant initialisation, in place before any dynamic initialiser runs. The
// registration can therefore call MetaObject from a static initialiser of another source file.
KORMetaClass* publishMenuMeta = nullptr;
KORMetaClass* shareMenuMeta = nullptr;
KORMetaClass* shareControllerMeta = nullptr;

// Filled without a lock: registration runs while the host loads the module, later use is on the
// frame's thread.
KORMetaClass* Described(KORMetaClass*& meta, const char* className, int kind, const KORMetaClass* base,
                        const char* lateType, std::size_t size) {
  // Only a successful description is kept. When the retrieval answers null the pointer stays null,
  // and the next call tries again; after a success each call answers the same pointer.
  if (!meta) meta = fct_RetrieveMetaObject(className, kind, base, lateType, kFramework, size);
  return meta;
}

// Without a description the answer is false, even for the class's own name.
bool KindOf(const KORMetaClass* meta, const char* className) { return meta && meta->IsAKindOf(className); }

}  // namespace

// The base description is obtained first, as an argument of the call, so the adapter's class is
// described before the one derived from it. sizeof needs the complete class, hence the include of
// its header.
KORMetaClass* KORLUMPublishMenuEntryPoints::MetaObject() {
  return Described(publishMenuMeta, "KORLUMPublishMenuEntryPoints", kBoaExtension,
                   KORCAfrMenuEntryPointAdapter::MetaObject(), "ShareToCummunity", sizeof(KORLUMPublishMenuEntryPoints));
}
// An instance answers with the same shared description as the static function, so both paths give
// one pointer.
KORMetaClass* KORLUMPublishMenuEntryPoints::GetMetaObject() const { return MetaObject(); }
const char* KORLUMPublishMenuEntryPoints::IsA() const {
  const KORMetaClass* meta = MetaObject();
  // The literal keeps the answer non-null when no description could be made; it must stay equal to
  // the name passed in MetaObject.
  return meta ? meta->ClassName() : "KORLUMPublishMenuEntryPoints";
}
bool KORLUMPublishMenuEntryPoints::IsAKindOf(const char* className) const { return KindOf(MetaObject(), className); }

// Same scheme as the publish menu class, with its own static and its own late type, so the two
// descriptions never mix.
KORMetaClass* KORLUMShareToCommunityMenuEntryPoints::MetaObject() {
  return Described(shareMenuMeta, "KORLUMShareToCommunityMenuEntryPoints", kBoaExtension,
                   KORCAfrMenuEntryPointAdapter::MetaObject(), "KORLUMShareToCommunityItem",
                   sizeof(KORLUMShareToCommunityMenuEntryPoints));
}
KORMetaClass* KORLUMShareToCommunityMenuEntryPoints::GetMetaObject() const { return MetaObject(); }
const char* KORLUMShareToCommunityMenuEntryPoints::IsA() const {
  const KORMetaClass* meta = MetaObject();
  // Falls back to the literal name, as the publish menu class does.
  return meta ? meta->ClassName() : "KORLUMShareToCommunityMenuEntryPoints";
}
bool KORLUMShareToCommunityMenuEntryPoints::IsAKindOf(const char* className) const {
  return KindOf(MetaObject(), className);
}

// Unlike the menu classes this one is described as a TIE implementation and derives from the
// controller adapter. Its creator asks for this description first and gives up when it is null.
KORMetaClass* KORLUMShareToCommunityController::MetaObject() {
  return Described(shareControllerMeta, "KORLUMShareToCommunityController", kTieImplementation,
                   KORAdapterCAfrComponentController::MetaObject(), "Null", sizeof(KORLUMShareToCommunityController));
}
KORMetaClass* KORLUMShareToCommunityController::GetMetaObject() const { return MetaObject(); }
const char* KORLUMShareToCommunityController::IsA() const {
  const KORMetaClass* meta = MetaObject();
  return meta ? meta->ClassName() : "KORLUMShareToCommunityController";
}
// Goes through MetaObject, so a question asked before registration creates the description on the
// way.
bool KORLUMShareToCommunityController::IsAKindOf(const char* className) const {
  return KindOf(MetaObject(), className);
}
