#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORString.h"

/// @file
/// Components of the frame.

class KORAfrPropertyBundle;
class KORICAfrComponentController;
class KORICAfrProperty;

/// The interface identifier of KORICAfrComponent.
extern ExportedByKORPlatform const IID IID_KORICAfrComponent;

/// @brief A component of the frame: a menu, a panel, a web viewer, or an item in them.
///
/// Components form a tree; events of a component go to the controller attached to it.
/// Interactive thread.
class ExportedByKORPlatform KORICAfrComponent : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORICAfrComponent.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORICAfrComponent".
  static const char* ClassName();

  /// @brief The component's name.
  /// @return it.
  virtual KORString GetComponentName() = 0;

  /// @brief Creates a child item.
  /// @param[out] item the new child, with one reference for the caller; null on failure.
  /// @param kind "KORCmdStarter" (a starter of a command header) or "KORCmdSeparator".
  /// @param name its name.
  /// @param referenceName the child it is placed after; empty: at the end.
  /// @param[out] flag reserved; set to 0 by the frame.
  /// @param properties its properties ("Command": the header identifier of a starter); may be null.
  /// @retval S_OK created.
  /// @retval E_INVALIDARG an empty kind or name.
  /// @retval E_OUTOFMEMORY no memory.
  virtual HRESULT CreateChildComponent(KORICAfrComponent*& item, const KORString& kind, const KORString& name,
                                       const KORString& referenceName, unsigned char& flag,
                                       const KORAfrPropertyBundle* properties = nullptr) = 0;
  /// @brief Redraws the component after it or its children changed.
  /// @return S_OK.
  virtual HRESULT RefreshComponent() = 0;
  /// @brief A direct child.
  /// @param[out] child the child of that name, with one reference for the caller; null when none.
  /// @param name its name.
  /// @retval S_OK found.
  /// @retval E_FAIL there is none.
  virtual HRESULT GetChildComponent(KORICAfrComponent*& child, const KORString& name) = 0;
  /// @brief A property of the component.
  /// @param name its name ("Url").
  /// @param[out] property it, with one reference for the caller; null when none.
  /// @retval S_OK found.
  /// @retval E_FAIL the component has no such property.
  virtual HRESULT GetComponentProperty(const KORString& name, KORICAfrProperty*& property) = 0;

  /// @brief Shows or hides the component (a component shows only while its parents do).
  /// @param visible 1 shows it, 0 hides it.
  /// @return S_OK.
  virtual HRESULT SetVisible(unsigned char visible) = 0;
  /// @brief Whether the component is shown.
  /// @return 1 when it and every parent are visible, else 0.
  virtual unsigned char IsVisible() = 0;

  /// @brief Attaches the controller that receives the component's events, in place of an earlier one.
  ///   The component holds a reference on it until another controller is attached or the component
  ///   goes.
  /// @param controller the controller; null detaches.
  /// @return S_OK.
  virtual HRESULT AttachController(KORICAfrComponentController* controller) = 0;
  /// @brief Attaches a model object the component shows; the component holds a reference on it.
  /// @param object the object; an empty handle for none.
  /// @return S_OK.
  virtual HRESULT AttachObject(const KORBaseUnknown_var& object) = 0;
};

/// A smart pointer to a component.
using KORICAfrComponent_var = KORSmartPtr<KORICAfrComponent>;
