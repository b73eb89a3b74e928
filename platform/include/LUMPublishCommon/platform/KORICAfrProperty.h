#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORString.h"

/// @file
/// Properties of frame components.

/// The interface identifier of KORICAfrProperty.
extern ExportedByKORPlatform const IID IID_KORICAfrProperty;

/// @brief A named property of a frame component ("Url" of a web viewer). Values are boxed.
class ExportedByKORPlatform KORICAfrProperty : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORICAfrProperty.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORICAfrProperty".
  static const char* ClassName();

  /// @brief The property's name.
  /// @return it.
  virtual KORString GetPropertyName() = 0;
  /// @brief Sets the value; the component acts on it at once (a web viewer shows the new address).
  /// @param value the boxed value (a boxed text for text properties).
  /// @param notify reserved; callers pass 0.
  /// @retval S_OK set.
  /// @retval E_INVALIDARG the value is not of the property's kind.
  virtual HRESULT SetPropertyValue(const KORBaseUnknown_var& value, unsigned char notify) = 0;
  /// @brief The value.
  /// @param[out] value a boxed copy of it.
  /// @retval S_OK written.
  /// @retval E_OUTOFMEMORY no memory for the copy.
  virtual HRESULT GetPropertyValue(KORBaseUnknown_var& value) = 0;
};

/// A smart pointer to a property.
using KORICAfrProperty_var = KORSmartPtr<KORICAfrProperty>;
