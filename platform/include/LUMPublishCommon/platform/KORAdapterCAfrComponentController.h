#pragma once
#include "KORBaseUnknown.h"

/// @file
/// The base of component controllers.

class KORCAfrComponentControllerArg;
class KORMetaClass;

/// @brief Base of a module's component controller. The controller is the implementation object; the
///   frame reaches it through KORICAfrComponentController, which QueryInterface answers with a
///   forwarding object (KORCreateTIEKORICAfrComponentController) that holds a reference on the
///   controller and hands each event to its HandleEvent.
class ExportedByKORPlatform KORAdapterCAfrComponentController : public KORBaseUnknown {
 public:
  /// @brief Makes it with one reference, its maker's.
  KORAdapterCAfrComponentController();
  /// @brief Reached through Release().
  ~KORAdapterCAfrComponentController() override;
  KORAdapterCAfrComponentController(const KORAdapterCAfrComponentController&) = delete;
  KORAdapterCAfrComponentController& operator=(const KORAdapterCAfrComponentController&) = delete;

  /// @brief Answers KORBaseUnknown itself and KORICAfrComponentController through a new forwarding
  ///   object.
  /// @param iid the interface.
  /// @param[out] out the object as that interface with a reference for the caller, else null.
  /// @return S_OK, E_NOINTERFACE, or E_OUTOFMEMORY when the forwarding object could not be made.
  HRESULT QueryInterface(const IID& iid, void** out) override;
  /// @brief Gives a reference back (the frame's journal may tell it).
  /// @return the count afterwards.
  unsigned long Release() override;

  /// @brief An event of the component; the base ignores every event.
  /// @param event the event; may be null.
  /// @return S_OK.
  virtual HRESULT HandleEvent(KORCAfrComponentControllerArg* event);

  /// @brief The class description, as KORCommand answers it.
  /// @return it, or null until registered.
  virtual KORMetaClass* GetMetaObject() const;
  /// @brief The class name of the description.
  /// @return it.
  virtual const char* IsA() const;
  /// @brief Whether the class is the named one or derives from it.
  /// @param className the name.
  /// @return true when it is.
  virtual bool IsAKindOf(const char* className) const;
  /// @brief The class name.
  /// @return "KORAdapterCAfrComponentController".
  static const char* ClassName();
  /// @brief The class description in the host's object dictionary.
  /// @return it, made on the first call, never freed.
  static KORMetaClass* MetaObject();
};
