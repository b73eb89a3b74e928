#pragma once
#include <string>

#include "KORPlatformExport.h"

/// @file
/// Trace channels.

/// @brief A trace channel.
///
/// Modules make theirs as global objects; the host lists the live channels in its object
/// dictionary. A channel writes only when it is switched on: by a mode other than 0, or by naming it
/// in the setting `KOR_TRACE` (names separated by commas, or "all"), read at every write. Any thread
/// may write; each line goes out whole.
class ExportedByKORPlatform KORTrace {
 public:
  /// @brief Makes and lists the channel.
  /// @param name its name, as `KOR_TRACE` names it; copied.
  /// @param description what it traces; copied.
  /// @param mode 0: off unless `KOR_TRACE` names it; any other value: always on.
  /// @param destination "STDOUT" for standard output; anything else (null, "STDERR") for standard
  ///   error.
  /// @param size the longest line written in bytes (longer ones are cut at a character boundary); 0
  ///   or less: 1024.
  KORTrace(const char* name, const char* description, int mode, const char* destination, int size);
  /// @brief Unlists the channel.
  ~KORTrace();
  KORTrace(const KORTrace&) = delete;
  KORTrace& operator=(const KORTrace&) = delete;

  /// @brief The name.
  /// @return it, living as long as the channel.
  const char* Name() const { return _Name.c_str(); }
  /// @brief The description.
  /// @return it, living as long as the channel.
  const char* Description() const { return _Description.c_str(); }
  /// @brief The mode given.
  /// @return it.
  int Mode() const { return _Mode; }
  /// @brief The destination given.
  /// @return it ("STDERR" when none was given).
  const char* Destination() const { return _Destination.c_str(); }
  /// @brief The longest line given.
  /// @return it.
  int Size() const { return _Size; }

  /// @brief Whether the channel writes now.
  /// @return true with a mode other than 0, or when `KOR_TRACE` is "all" or names the channel.
  bool IsOn() const;
  /// @brief Writes one line "[name] text" to the destination when the channel is on. Control
  ///   characters and bytes that are no UTF-8 are written as visible escapes ("\x1b"), so text that
  ///   came from a server prints as one inert line.
  /// @param text the line, without its line end; null writes nothing.
  void Print(const char* text) const;

 private:
  std::string _Name;
  std::string _Description;
  int _Mode;
  std::string _Destination;
  int _Size;
};
