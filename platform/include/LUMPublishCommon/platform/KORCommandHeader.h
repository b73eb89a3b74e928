#pragma once
#include "KORBaseUnknown.h"
#include "KORString.h"

class KORAfrCommandHeaderArgs;

// A command header: what a menu starter shows and starts. It names the module and the command
// class to create when a person picks it, carries the arguments handed to that command, and
// holds its availability and visibility. Headers belong to the frame's list; once created they
// stay there.
class ExportedByKORPlatform KORCommandHeader : public KORBaseUnknown {
 public:
  // The header created under `identifier`, or null. No reference for the caller.
  static KORCommandHeader* GetHeaderFromList(const KORString& identifier, int reserved = 0);

  KORCommandHeader(const KORString& identifier, const KORString& moduleName, const KORString& commandClassName,
                   const KORString& resourceName, const KORString& resourceModuleName, int initialState);
  ~KORCommandHeader() override;
  KORCommandHeader(const KORCommandHeader&) = delete;
  KORCommandHeader& operator=(const KORCommandHeader&) = delete;

  const KORString& GetID() const;
  const KORString& GetModuleName() const;
  const KORString& GetCommandClassName() const;
  const KORString& GetResourceName() const;
  const KORString& GetResourceModuleName() const;

  // Enables the header (its starters can be picked) or greys it.
  virtual void MakeAvailable();
  virtual void MakeUnavailable();
  bool IsAvailable() const;

  // Availability of the header in one of the frame's contexts, by index (index 4: the product
  // editor). 0 until set. The frame keeps and shows it; this frame has a single context and
  // starts a header whatever its context availability says.
  int GetAvailability(int index) const;
  void SetAvailability(int index, int state);
  // 1 shows the header's starters, 0 hides them. Headers start visible.
  void SetVisibility(int visible);
  int GetVisibility() const;

  // The arguments handed to the command, with one reference for the caller.
  KORAfrCommandHeaderArgs* GetArgs();

 private:
  struct Impl;
  Impl* _Impl;
};

// Creates a header that starts `commandClassName` of the module `moduleName` and enters it in
// the frame's list. `arguments` (may be null) are copied into the header's own argument list.
// `initialState` 1 makes it available. Answers the header (no reference for the caller), or
// null when the identifier is empty or already taken.
ExportedByKORPlatform KORCommandHeader* CreateCmdHdrArgs(const KORString& identifier, const KORString& moduleName,
                                                         const KORString& commandClassName,
                                                         KORAfrCommandHeaderArgs* arguments,
                                                         const KORString& resourceName,
                                                         const KORString& resourceModuleName, int initialState);
