#pragma once
#include "KORDialogAgent.h"

/// @file
/// Selection agents.

class KORSO;

/// @brief A selection agent: it takes the selected paths that hold an object of one of its element
///   types (interface class names). As a client of the current selection (AddCSOClient) it is
///   valued from the editor's selection when its command starts with one.
class ExportedByKORPlatform KORPathElementAgent : public KORDialogAgent {
 public:
  /// @brief Makes the agent with one reference, its maker's.
  /// @param identifier its name.
  /// @param elementType the class name of an interface a path must hold, such as
  ///   KORIPLMComponent::ClassName().
  /// @param behaviour kept for the frame.
  KORPathElementAgent(const KORString& identifier, const char* elementType, int behaviour = 0);
  /// @brief Releases the paths it holds.
  ~KORPathElementAgent() override;

  /// @brief Takes paths holding an object of one more interface.
  /// @param elementType its class name.
  void AddElementType(const char* elementType);
  /// @brief The selected paths.
  /// @return them, without a reference for the caller; null while the agent holds none.
  KORSO* GetListOfValues() const;

  /// @brief Values the agent with the paths of a selection that hold an object of an element type.
  ///   The output is set when it took at least one; the paths stay until the next valuation
  ///   (InitializeAcquisition only clears the output).
  /// @param selection the selection.
  /// @return how many paths it took.
  int ValuateFromPaths(const KORSO& selection);

 private:
  struct Impl;
  Impl* _PathImpl;
};
