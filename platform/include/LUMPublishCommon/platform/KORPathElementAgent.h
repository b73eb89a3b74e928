#pragma once
#include "KORDialogAgent.h"

class KORSO;

// A selection agent: it takes the selected paths that hold an object of one of its element
// types (interface class names). As a client of the current selection (AddCSOClient) it is
// valued from the editor's selection when its command starts with one.
class ExportedByKORPlatform KORPathElementAgent : public KORDialogAgent {
 public:
  KORPathElementAgent(const KORString& identifier, const char* elementType, int behaviour = 0);
  ~KORPathElementAgent() override;

  void AddElementType(const char* elementType);
  // The selected paths, or null while the agent holds none. No reference for the caller.
  KORSO* GetListOfValues() const;

  // Values the agent with the paths of `selection` that hold an object of an element type;
  // answers how many it took. The output is set when it took at least one.
  // The paths stay until the next valuation; InitializeAcquisition only clears the output.
  int ValuateFromPaths(const KORSO& selection);

 private:
  struct Impl;
  Impl* _PathImpl;
};
