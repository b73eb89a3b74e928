#pragma once
#include "KORBaseUnknown.h"
#include "KORString.h"

/// @file
/// Command headers.

class KORAfrCommandHeaderArgs;

/// @brief A command header: what a menu starter shows and starts.
///
/// It names the module and the command to create when a person picks it (the factory entered in
/// the object dictionary under the command's name), carries the arguments handed to that command,
/// and holds its availability and visibility. Headers belong to the frame's list; once created they
/// stay there. Interactive thread.
class ExportedByKORPlatform KORCommandHeader : public KORBaseUnknown {
 public:
  /// @brief The header created under an identifier.
  /// @param identifier the header's identifier.
  /// @param reserved 0.
  /// @return it, without a reference for the caller; null when there is none.
  static KORCommandHeader* GetHeaderFromList(const KORString& identifier, int reserved = 0);

  /// @brief A header; CreateCmdHdrArgs makes and lists them.
  /// @param identifier its identifier.
  /// @param moduleName the module to load: lib<moduleName>.so from the module path.
  /// @param commandClassName the name the command's factory is entered under.
  /// @param resourceName the name of its message resources.
  /// @param resourceModuleName the module of its resources.
  /// @param initialState 1: available.
  KORCommandHeader(const KORString& identifier, const KORString& moduleName, const KORString& commandClassName,
                   const KORString& resourceName, const KORString& resourceModuleName, int initialState);
  /// @brief Reached through Release(); the frame's list holds headers until the process ends.
  ~KORCommandHeader() override;
  KORCommandHeader(const KORCommandHeader&) = delete;
  KORCommandHeader& operator=(const KORCommandHeader&) = delete;

  /// @brief The identifier.
  /// @return it.
  const KORString& GetID() const;
  /// @brief The module the header starts a command of.
  /// @return its name.
  const KORString& GetModuleName() const;
  /// @brief The command's factory name.
  /// @return it.
  const KORString& GetCommandClassName() const;
  /// @brief The resource name.
  /// @return it.
  const KORString& GetResourceName() const;
  /// @brief The resource module.
  /// @return it.
  const KORString& GetResourceModuleName() const;

  /// @brief Enables the header: its starters can be picked.
  virtual void MakeAvailable();
  /// @brief Greys the header: its starters cannot be picked.
  virtual void MakeUnavailable();
  /// @brief Whether the header is enabled.
  /// @return true when available.
  bool IsAvailable() const;

  /// @brief The header's availability in one of the frame's contexts. The frame keeps and shows it;
  ///   this frame has a single context and starts a header whatever its context availability says.
  /// @param index the context (4: the product editor).
  /// @return the state set, 0 until set.
  int GetAvailability(int index) const;
  /// @brief Sets the availability in a context.
  /// @param index the context (4: the product editor).
  /// @param state the state (1: available).
  void SetAvailability(int index, int state);
  /// @brief Shows or hides the header's starters; headers start visible.
  /// @param visible 1 shows, 0 hides.
  void SetVisibility(int visible);
  /// @brief Whether the starters are shown.
  /// @return 1 shown, 0 hidden.
  int GetVisibility() const;

  /// @brief The arguments handed to the command.
  /// @return the header's own list, with one reference for the caller (Release it).
  KORAfrCommandHeaderArgs* GetArgs();

 private:
  struct Impl;
  Impl* _Impl;
};

/// @brief Creates a header and enters it in the frame's list.
/// @param identifier its identifier; must be new.
/// @param moduleName the module to load.
/// @param commandClassName the name the command's factory is entered under.
/// @param arguments arguments copied into the header's own list; may be null.
/// @param resourceName the name of its message resources.
/// @param resourceModuleName the module of its resources.
/// @param initialState 1 makes it available.
/// @return the header, without a reference for the caller; null when the identifier is empty or
///   taken already.
ExportedByKORPlatform KORCommandHeader* CreateCmdHdrArgs(const KORString& identifier, const KORString& moduleName,
                                                         const KORString& commandClassName,
                                                         KORAfrCommandHeaderArgs* arguments,
                                                         const KORString& resourceName,
                                                         const KORString& resourceModuleName, int initialState);
