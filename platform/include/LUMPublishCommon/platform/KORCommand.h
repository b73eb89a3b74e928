#pragma once
#include "KORBaseUnknown.h"
#include "KORStatusChangeRC.h"
#include "KORString.h"

class KORMetaClass;
class KORNotification;

// A command of the frame. The frame owns the life of a command: it is never deleted directly but
// handed to RequestDelayedDestruction, and the frame destroys it later from its event loop.
class ExportedByKORPlatform KORCommand : public KORBaseUnknown {
 public:
  // `parent` is the command this one belongs to (null: none); `identifier` names it, usually
  // its class name.
  explicit KORCommand(KORCommand* parent = nullptr, const KORString& identifier = KORString());
  ~KORCommand() override;
  KORCommand(const KORCommand&) = delete;
  KORCommand& operator=(const KORCommand&) = delete;

  // Called by the frame when the command becomes the active one, is set aside, or is cancelled.
  // The arguments (the command that caused the change, and its message) may be null. The base
  // versions do nothing and answer KORStatusChangeRCCompleted.
  virtual KORStatusChangeRC Activate(KORCommand* fromClient, KORNotification* notification);
  virtual KORStatusChangeRC Desactivate(KORCommand* fromClient, KORNotification* notification);
  virtual KORStatusChangeRC Cancel(KORCommand* fromClient, KORNotification* notification);

  // Asks the frame for a change of status. With KORCommandMsgRequestActivation the frame calls
  // Activate once control is back in its event loop, never inside this call. `target` is the
  // command to act on; null means this command. Answers S_OK when the request was queued.
  HRESULT RequestStatusChange(int message, KORCommand* target = nullptr);

  // Ends the command: the frame releases it later from its event loop at the base level (never
  // inside this call, never inside a nested turn such as a synchronous transfer or a modal
  // dialog), so a method of the command may still be on the stack when it asks. Asking again
  // has no further effect.
  virtual void RequestDelayedDestruction();

  // Type questions. The class description comes with the object dictionary; until a class is
  // registered there, GetMetaObject answers null. IsA answers the class name of the object's
  // class description, IsAKindOf whether that class is the named one or derives from it.
  virtual KORMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual bool IsAKindOf(const char* className) const;
  static const char* ClassName();

  const KORString& GetName() const;
  KORCommand* GetFather() const;

 private:
  struct Impl;
  Impl* _Impl;
};
