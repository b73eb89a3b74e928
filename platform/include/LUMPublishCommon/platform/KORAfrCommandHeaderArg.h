#pragma once
#include "KORSmartPtr.h"
#include "KORString.h"

// One argument of a command header: a name and a boxed value. Filled by the iterator of
// KORAfrCommandHeaderArgs.
class ExportedByKORPlatform KORAfrCommandHeaderArg {
 public:
  KORAfrCommandHeaderArg() = default;
  KORAfrCommandHeaderArg(const KORString& id, const KORBaseUnknown_var& value) : _Id(id), _Value(value) {}

  const KORString& GetID() const { return _Id; }
  // The boxed value; a null handle when the argument has none.
  const KORBaseUnknown_var& GetValue() const { return _Value; }

 private:
  KORString _Id;
  KORBaseUnknown_var _Value;
};
