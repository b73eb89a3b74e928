#pragma once
#include "KORBaseUnknown.h"
#include "KORStatusChangeRC.h"
#include "KORString.h"

/// @file
/// Commands of the frame.

class KORMetaClass;
class KORNotification;

/// @brief A command of the frame.
///
/// The frame owns the life of a command: it is never deleted directly but handed to
/// RequestDelayedDestruction, and the frame destroys it later from its event loop. Everything runs
/// on the interactive thread.
class ExportedByKORPlatform KORCommand : public KORBaseUnknown {
 public:
  /// @brief Makes the command with one reference, the frame's.
  /// @param parent the command this one belongs to; null for none.
  /// @param identifier its name, usually its class name.
  explicit KORCommand(KORCommand* parent = nullptr, const KORString& identifier = KORString());
  /// @brief Reached from the frame's delayed destruction.
  ~KORCommand() override;
  KORCommand(const KORCommand&) = delete;
  KORCommand& operator=(const KORCommand&) = delete;

  /// @brief Called by the frame, from its event loop, when the command becomes the active one.
  /// @param fromClient the command that caused the change, or null.
  /// @param notification its message, or null.
  /// @return KORStatusChangeRCCompleted, which the base answers after doing nothing.
  virtual KORStatusChangeRC Activate(KORCommand* fromClient, KORNotification* notification);
  /// @brief Called by the frame when the command is set aside.
  /// @param fromClient the command that caused the change, or null.
  /// @param notification its message, or null.
  /// @return KORStatusChangeRCCompleted, which the base answers after doing nothing.
  virtual KORStatusChangeRC Desactivate(KORCommand* fromClient, KORNotification* notification);
  /// @brief Called by the frame when the command is cancelled.
  /// @param fromClient the command that caused the change, or null.
  /// @param notification its message, or null.
  /// @return KORStatusChangeRCCompleted, which the base answers after doing nothing.
  virtual KORStatusChangeRC Cancel(KORCommand* fromClient, KORNotification* notification);

  /// @brief Asks the frame for a change of status.
  /// @param message KORCommandMsgRequestActivation: the frame calls Activate once control is back in
  ///   its event loop, never inside this call.
  /// @param target the command to act on; null means this command.
  /// @retval S_OK the request was queued.
  /// @retval E_INVALIDARG another message.
  HRESULT RequestStatusChange(int message, KORCommand* target = nullptr);

  /// @brief Ends the command: the frame releases it later from its event loop at the base level
  ///   (never inside this call, never inside a nested turn such as a synchronous transfer or a modal
  ///   dialog), so a method of the command may still be on the stack when it asks. Asking again has
  ///   no further effect.
  virtual void RequestDelayedDestruction();

  /// @brief The class description of the object's class.
  /// @return it; null until the class is registered in the object dictionary (the base answers null).
  virtual KORMetaClass* GetMetaObject() const;
  /// @brief The class name of the object's class description.
  /// @return it ("KORCommand" for the base).
  virtual const char* IsA() const;
  /// @brief Whether the object's class is the named one or derives from it.
  /// @param className the name.
  /// @return true when it is.
  virtual bool IsAKindOf(const char* className) const;
  /// @brief The class name.
  /// @return "KORCommand".
  static const char* ClassName();

  /// @brief The command's name.
  /// @return the identifier it was made with.
  const KORString& GetName() const;
  /// @brief The command this one belongs to.
  /// @return it, without a reference; null for none.
  KORCommand* GetFather() const;

 private:
  struct Impl;
  Impl* _Impl;
};
