#pragma once
#include "KORICAfrMenuEntryPoint.h"

/// @file
/// The frame's default menu entry point.

class KORMetaClass;

/// @brief The frame's default menu entry point: it leaves the menu as the frame built it. Module
///   entry points derive from it and call its operations where they keep the default.
class ExportedByKORPlatform KORCAfrMenuEntryPointAdapter : public KORICAfrMenuEntryPoint {
 public:
  /// @brief Makes it with one reference, its maker's.
  KORCAfrMenuEntryPointAdapter();
  /// @brief Reached through Release().
  ~KORCAfrMenuEntryPointAdapter() override;

  /// @brief Answers KORICAfrMenuEntryPoint and KORBaseUnknown.
  /// @param iid the interface.
  /// @param[out] out the object as that interface with an added reference, else null.
  /// @return S_OK, or E_NOINTERFACE.
  HRESULT QueryInterface(const IID& iid, void** out) override;

  /// @brief The class name.
  /// @return "KORCAfrMenuEntryPointAdapter".
  static const char* ClassName();
  /// @brief The class description in the host's object dictionary.
  /// @return it, made on the first call, never freed.
  static KORMetaClass* MetaObject();

  /// @brief Does nothing.
  /// @return S_OK.
  HRESULT OnMenuHeadersLoaded() override;
  /// @brief Does nothing.
  /// @param menu the menu.
  /// @return S_OK; E_FAIL for a null menu.
  HRESULT OnMenuCreated(KORICAfrComponent* menu) override;
  /// @brief Adds nothing; the menu is shown as it is.
  /// @param menu the menu.
  /// @return S_FALSE; E_FAIL for a null menu.
  HRESULT OnMenuDisplayed(KORICAfrComponent* menu) override;
  /// @brief Does nothing.
  /// @param item the item.
  /// @return S_OK.
  HRESULT OnMenuItemAdded(KORICAfrComponent* item) override;
};
