#pragma once
#include "KORBaseUnknown.h"

class KORAfrCommandHeaderArg;
class KORAfrCommandHeaderArgs;

// Walks the arguments of a command header in the order they were set. It reads a snapshot taken
// when it was created, so changes to the list during the walk do not disturb it.
class ExportedByKORPlatform KORAfrCommandHeaderArgsIterator : public KORBaseUnknown {
 public:
  explicit KORAfrCommandHeaderArgsIterator(const KORAfrCommandHeaderArgs& args);
  ~KORAfrCommandHeaderArgsIterator() override;
  KORAfrCommandHeaderArgsIterator(const KORAfrCommandHeaderArgsIterator&) = delete;
  KORAfrCommandHeaderArgsIterator& operator=(const KORAfrCommandHeaderArgsIterator&) = delete;

  // Fill `arg` with the first / the next argument and answer S_OK; past the last argument they
  // answer E_FAIL and leave `arg` unchanged.
  HRESULT First(KORAfrCommandHeaderArg& arg);
  HRESULT Next(KORAfrCommandHeaderArg& arg);

 private:
  struct Impl;
  Impl* _Impl;
};
