/*
 * Keeps the frame's windows in the shared settings and hands them to modules. Open adds a window
 * and CloseAll drops them; GetWindowList builds a fresh list from the settings on each call, and
 * the start window function takes the first window or opens one.
 */
#include <LUMPublishCommon/platform/KORAfrCreateorGetStartWindow.h>
#include <LUMPublishCommon/platform/KORFrmLayout.h>
#include <LUMPublishCommon/platform/KORFrmWindow.h>
#include <LUMPublishCommon/platform/KORProcessLifetime.h>
#include <LUMPublishCommon/platform/KORSmartPtr.h>

#include "host/frame/window/KORFrmLayoutWindows.h"
#include "host/frame/KORFrmState.h"

KORFrmLayout::KORFrmLayout() = default;
KORFrmLayout::~KORFrmLayout() = default;

KORFrmLayout* KORFrmLayout::GetCurrentLayout() {
  return KORFrmState::TheSettings().layoutPresent ? KORFrmState::Layout() : nullptr;
}

KORListPtrKORFrmWindow KORFrmLayout::GetWindowList(KORFrmEditor*, int) const {
  // The stand-in has one editor, shown in every window.
  KORListPtrKORFrmWindow list;
  for (const auto& window : KORFrmState::TheSettings().windows) list.Append(window.get());
  return list;
}

KORFrmWindow::KORFrmWindow(const KORString& name) : _Name(name) {}
KORFrmWindow::~KORFrmWindow() = default;

namespace KORFrmLayoutWindows {

KORFrmWindow* Open(const KORString& name) {
  KORSmartPtr<KORFrmWindow> window;
  window.adopt(new KORFrmWindow(name));
  if (!window) return nullptr;
  KORDeclareProcessLifetime(window.get());
  // This copy of the pointer keeps the window alive after the local one goes. The caller gets a
  // plain pointer and needs its own reference to use the window past CloseAll.
  KORFrmState::TheSettings().windows.push_back(window);
  return window.get();
}

void CloseAll() { KORFrmState::TheSettings().windows.clear(); }

int Count() { return static_cast<int>(KORFrmState::TheSettings().windows.size()); }

}  // namespace KORFrmLayoutWindows

HRESULT KORAfrCreateorGetStartWindow(KORFrmWindow*& window) {
  // Cleared first, so a failing call leaves the caller with null.
  window = nullptr;
  KORFrmLayout* layout = KORFrmLayout::GetCurrentLayout();
  if (!layout) return E_FAIL;
  KORListPtrKORFrmWindow windows = layout->GetWindowList();
  if (windows.Size() > 0) {
    // The list counts from 1, so this is its first window.
    window = windows[1];
  } else {
    if (!KORFrmState::TheSettings().startWindowAllowed) return E_FAIL;
    window = KORFrmLayoutWindows::Open("StartWindow");
    if (!window) return E_OUTOFMEMORY;
  }
  // The caller owns this reference and has to release it.
  window->AddRef();
  return S_OK;
}
