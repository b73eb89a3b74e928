#pragma once
#include "KORBaseUnknown.h"

/// @file
/// Walking the arguments of a command header.

class KORAfrCommandHeaderArg;
class KORAfrCommandHeaderArgs;

/// @brief Walks the arguments of a command header in the order they were set. It reads a snapshot
///   taken when it was created, so changes to the list during the walk do not disturb it.
class ExportedByKORPlatform KORAfrCommandHeaderArgsIterator : public KORBaseUnknown {
 public:
  /// @brief An iterator with one reference, its maker's (KORAfrCommandHeaderArgs::CreateIterator).
  /// @param args the list walked.
  explicit KORAfrCommandHeaderArgsIterator(const KORAfrCommandHeaderArgs& args);
  /// @brief Frees the snapshot.
  ~KORAfrCommandHeaderArgsIterator() override;
  KORAfrCommandHeaderArgsIterator(const KORAfrCommandHeaderArgsIterator&) = delete;
  KORAfrCommandHeaderArgsIterator& operator=(const KORAfrCommandHeaderArgsIterator&) = delete;

  /// @brief The first argument.
  /// @param[out] arg filled with it; unchanged when there is none.
  /// @retval S_OK filled.
  /// @retval E_FAIL the list is empty.
  HRESULT First(KORAfrCommandHeaderArg& arg);
  /// @brief The next argument.
  /// @param[out] arg filled with it; unchanged past the last.
  /// @retval S_OK filled.
  /// @retval E_FAIL past the last argument.
  HRESULT Next(KORAfrCommandHeaderArg& arg);

 private:
  struct Impl;
  Impl* _Impl;
};
