#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORString.h"

class KORAfrCommandHeaderArgsIterator;

// The named arguments of a command header, handed to the command the header starts.
class ExportedByKORPlatform KORAfrCommandHeaderArgs : public KORBaseUnknown {
 public:
  KORAfrCommandHeaderArgs();
  ~KORAfrCommandHeaderArgs() override;
  KORAfrCommandHeaderArgs(const KORAfrCommandHeaderArgs&) = delete;
  KORAfrCommandHeaderArgs& operator=(const KORAfrCommandHeaderArgs&) = delete;

  // Stores `value` under `name`, replacing an argument of that name in its place (mode 0), or
  // appending a new one. Answers S_OK, or E_INVALIDARG for an empty name.
  HRESULT Set(const KORString& name, const KORBaseUnknown_var& value, int mode = 0);
  void RemoveAll();
  int Size() const;

  // A new iterator over the arguments, holding one reference for the caller; null when it could
  // not be allocated.
  KORAfrCommandHeaderArgsIterator* CreateIterator() const;

 private:
  friend class KORAfrCommandHeaderArgsIterator;
  struct Impl;
  Impl* _Impl;
};
