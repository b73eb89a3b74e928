/*
 * Describes a startable command: its names, availability, visibility and start arguments.
 * CreateCmdHdrArgs refuses an identifier already in use, builds the header, copies the arguments
 * into the header's own set and enters it in the frame's list. From then on the list's reference
 * keeps the header alive.
 */
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArg.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgsIterator.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>

#include <map>

#include "host/frame/headers/KORFrmHeaders.h"

struct KORCommandHeader::Impl {
  KORString id, moduleName, className, resourceName, resourceModule;
  bool available = false;
  int visible = 1;
  // States by index, kept apart from `available`: MakeAvailable and MakeUnavailable do not touch
  // them, and SetAvailability does not change what IsAvailable answers.
  std::map<int, int> availability;
  KORAfrCommandHeaderArgs* args = nullptr;  // one reference
};

KORCommandHeader::KORCommandHeader(const KORString& identifier, const KORString& moduleName,
                                   const KORString& commandClassName, const KORString& resourceName,
                                   const KORString& resourceModuleName, int initialState)
    : _Impl(new Impl) {
  _Impl->id = identifier;
  _Impl->moduleName = moduleName;
  _Impl->className = commandClassName;
  _Impl->resourceName = resourceName;
  _Impl->resourceModule = resourceModuleName;
  // Only 1 starts the header available; 0, 2 or -1 all leave it unavailable until MakeAvailable.
  _Impl->available = initialState == 1;
  _Impl->args = new KORAfrCommandHeaderArgs;
}

KORCommandHeader::~KORCommandHeader() {
  if (_Impl->args) _Impl->args->Release();
  delete _Impl;
}

KORCommandHeader* KORCommandHeader::GetHeaderFromList(const KORString& identifier, int) {
  return KORFrmHeaders::Find(identifier.Str());
}

const KORString& KORCommandHeader::GetID() const { return _Impl->id; }
const KORString& KORCommandHeader::GetModuleName() const { return _Impl->moduleName; }
const KORString& KORCommandHeader::GetCommandClassName() const { return _Impl->className; }
const KORString& KORCommandHeader::GetResourceName() const { return _Impl->resourceName; }
const KORString& KORCommandHeader::GetResourceModuleName() const { return _Impl->resourceModule; }

void KORCommandHeader::MakeAvailable() { _Impl->available = true; }
void KORCommandHeader::MakeUnavailable() { _Impl->available = false; }
bool KORCommandHeader::IsAvailable() const { return _Impl->available; }

int KORCommandHeader::GetAvailability(int index) const {
  const auto it = _Impl->availability.find(index);
  // An index never set answers 0, just like one set to 0, and asking adds no entry to the map.
  return it == _Impl->availability.end() ? 0 : it->second;
}
void KORCommandHeader::SetAvailability(int index, int state) { _Impl->availability[index] = state; }
// Stored as 0 or 1, so SetVisibility(5) reads back as 1.
void KORCommandHeader::SetVisibility(int visible) { _Impl->visible = visible ? 1 : 0; }
int KORCommandHeader::GetVisibility() const { return _Impl->visible; }

KORAfrCommandHeaderArgs* KORCommandHeader::GetArgs() {
  // The caller gets a reference of its own and must release it, as CreateCmdHdrArgs does with
  // `own`.
  if (_Impl->args) _Impl->args->AddRef();
  return _Impl->args;
}

KORCommandHeader* CreateCmdHdrArgs(const KORString& identifier, const KORString& moduleName,
                                   const KORString& commandClassName, KORAfrCommandHeaderArgs* arguments,
                                   const KORString& resourceName, const KORString& resourceModuleName,
                                   int initialState) {
  // For an identifier already listed the answer is null, not the existing header, which stays
  // unchanged.
  if (identifier.IsEmpty() || KORFrmHeaders::Find(identifier.Str())) return nullptr;
  auto* header = new KORCommandHeader(identifier, moduleName, commandClassName, resourceName, resourceModuleName,
                                      initialState);
  if (!header) return nullptr;
  KORAfrCommandHeaderArgs* own = header->GetArgs();
  if (!own) {
    // The header is not in the list yet, so giving up the creation reference destroys it.
    header->Release();
    return nullptr;
  }
  // The entries are copied one by one into the header's own set, so the caller can go on changing
  // or release `arguments`. With null the set stays empty.
  if (arguments) {
    if (KORAfrCommandHeaderArgsIterator* it = arguments->CreateIterator()) {
      KORAfrCommandHeaderArg arg;
      // A failing result ends the loop; if First fails, nothing is copied.
      for (HRESULT hr = it->First(arg); hr >= 0; hr = it->Next(arg)) own->Set(arg.GetID(), arg.GetValue(), 0);
      it->Release();
    }
  }
  own->Release();
  // Entered before the creation reference is released; in the other order the header would be gone
  // before the list held it. The pointer returned below carries no reference for the caller.
  KORFrmHeaders::Enter(header);
  header->Release();  // the list holds it
  return header;
}
