#pragma once
#include "KORListValKORUnicodeString.h"
#include "KORPlatformExport.h"

/// @file
/// Arrays of texts for the asynchronous services.

/// @brief An array of texts handed to the host's asynchronous services (header lines), 1-based.
class ExportedByKORPlatform KOROmxBaseArray {
 public:
  /// @brief Appends a copy of a text.
  /// @param text the text.
  void Append(const KORUnicodeString& text) { _Items.Append(text); }
  /// @brief Takes copies of another array's texts in place of its own.
  /// @param other the array copied.
  void Copy(const KOROmxBaseArray& other) { _Items = other._Items; }
  /// @brief Empties the array (before it goes).
  void Die() { _Items.RemoveAll(); }
  /// @brief The number of texts.
  /// @return it.
  int Size() const { return _Items.Size(); }
  /// @brief A text.
  /// @param position 1 to Size().
  /// @return the text at that position.
  const KORUnicodeString& Get(int position) const { return _Items[position]; }  // 1-based

 private:
  KORListValKORUnicodeString _Items;
};
