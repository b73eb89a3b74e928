#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORString.h"

/// @file
/// The arguments of a command header.

class KORAfrCommandHeaderArgsIterator;

/// @brief The named arguments of a command header, handed to the command the header starts.
class ExportedByKORPlatform KORAfrCommandHeaderArgs : public KORBaseUnknown {
 public:
  /// @brief An empty list with one reference, its maker's.
  KORAfrCommandHeaderArgs();
  /// @brief Releases the values.
  ~KORAfrCommandHeaderArgs() override;
  KORAfrCommandHeaderArgs(const KORAfrCommandHeaderArgs&) = delete;
  KORAfrCommandHeaderArgs& operator=(const KORAfrCommandHeaderArgs&) = delete;

  /// @brief Stores a value under a name, in the place of an argument of that name, or at the end.
  /// @param name the argument's name.
  /// @param value the boxed value; a reference is taken.
  /// @param mode 0.
  /// @retval S_OK stored.
  /// @retval E_INVALIDARG an empty name.
  HRESULT Set(const KORString& name, const KORBaseUnknown_var& value, int mode = 0);
  /// @brief Removes every argument.
  void RemoveAll();
  /// @brief The number of arguments.
  /// @return it.
  int Size() const;

  /// @brief An iterator over the arguments.
  /// @return it, holding one reference for the caller; null when it could not be allocated.
  KORAfrCommandHeaderArgsIterator* CreateIterator() const;

 private:
  friend class KORAfrCommandHeaderArgsIterator;
  struct Impl;
  Impl* _Impl;
};
