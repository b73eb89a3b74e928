#pragma once
#include "KORSmartPtr.h"
#include "KORString.h"

/// @file
/// Arguments of command headers.

/// @brief One argument of a command header: a name and a boxed value. Filled by the iterator of KORAfrCommandHeaderArgs.
class ExportedByKORPlatform KORAfrCommandHeaderArg {
 public:
  /// @brief No name, no value.
  KORAfrCommandHeaderArg() = default;
  /// @brief An argument.
  /// @param id its name.
  /// @param value its boxed value; a reference is taken.
  KORAfrCommandHeaderArg(const KORString& id, const KORBaseUnknown_var& value) : _Id(id), _Value(value) {}

  /// @brief The argument's name.
  /// @return it.
  const KORString& GetID() const { return _Id; }
  /// @brief The boxed value (KORBoxingOfKORUnicodeString::Unbox and the like read it).
  /// @return it; a null handle when the argument has none.
  const KORBaseUnknown_var& GetValue() const { return _Value; }

 private:
  KORString _Id;
  KORBaseUnknown_var _Value;
};
