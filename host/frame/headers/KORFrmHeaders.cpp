/*
 * Keeps the frame's command headers in the order they were entered, one per identifier. Lookups
 * are linear, and Enter itself uses Find to refuse a second header under a taken identifier.
 */
#include "host/frame/headers/KORFrmHeaders.h"

#include <algorithm>

#include <LUMPublishCommon/platform/KORCommandHeader.h>

namespace KORFrmHeaders {
namespace {

// One reference each. Never destroyed: headers live until the process ends.
std::vector<KORCommandHeader*>& List() {
  static auto* list = new std::vector<KORCommandHeader*>;
  return *list;
}

}  // namespace

bool Enter(KORCommandHeader* header) {
  // A refused header gains no reference, so the caller's count is unchanged.
  if (!header || Find(header->GetID().Str())) return false;
  header->AddRef();
  List().push_back(header);
  return true;
}

KORCommandHeader* Find(const std::string& identifier) {
  for (KORCommandHeader* header : List())
    if (header->GetID().Str() == identifier) return header;
  return nullptr;
}

std::vector<std::string> Identifiers() {
  std::vector<std::string> ids;
  for (KORCommandHeader* header : List()) ids.push_back(header->GetID().Str());
  return ids;
}

void RemoveAll() {
  std::vector<KORCommandHeader*> list;
  // Emptied before any Release, so code run by a header's destruction finds an empty list and
  // cannot disturb this walk.
  list.swap(List());
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->Release();
}

}  // namespace KORFrmHeaders
