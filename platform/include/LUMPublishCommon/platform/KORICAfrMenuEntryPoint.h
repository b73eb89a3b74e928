#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

/// @file
/// How modules take part in menus.

class KORMetaClass;

class KORICAfrComponent;

/// The interface identifier of KORICAfrMenuEntryPoint.
extern ExportedByKORPlatform const IID IID_KORICAfrMenuEntryPoint;

/// @brief How a module takes part in a menu of the frame. The frame calls OnMenuCreated once when the
///   entry point is attached to a menu, and OnMenuDisplayed each time the menu is about to be shown,
///   on the interactive thread.
class ExportedByKORPlatform KORICAfrMenuEntryPoint : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORICAfrMenuEntryPoint.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORICAfrMenuEntryPoint".
  static const char* ClassName();
  /// @brief The class description in the host's object dictionary.
  /// @return it, made on the first call, never freed.
  static KORMetaClass* MetaObject();

  /// @brief The frame loaded its command headers.
  /// @return S_OK, or a failure the frame ignores.
  virtual HRESULT OnMenuHeadersLoaded() = 0;
  /// @brief The entry point was attached to a menu.
  /// @param menu the menu.
  /// @return S_OK, or a failure the frame ignores.
  virtual HRESULT OnMenuCreated(KORICAfrComponent* menu) = 0;
  /// @brief The menu is about to be shown: add or enable items now.
  /// @param menu the menu.
  /// @return S_OK when the entry point acted; S_FALSE when it left the menu as it was.
  virtual HRESULT OnMenuDisplayed(KORICAfrComponent* menu) = 0;
  /// @brief An item was added to the menu.
  /// @param item the item.
  /// @return S_OK.
  virtual HRESULT OnMenuItemAdded(KORICAfrComponent* item) = 0;
};

/// A smart pointer to a menu entry point.
using KORICAfrMenuEntryPoint_var = KORSmartPtr<KORICAfrMenuEntryPoint>;
