#pragma once

/// @file
/// Answers of commands to changes of status.

/// What a command answers when the frame activates, deactivates or cancels it.
enum KORStatusChangeRC : int {
  KORStatusChangeRCCompleted = 0,  ///< the command took the change
  KORStatusChangeRCAborted = 1,    ///< the command refused it
};

/// KORCommand::RequestStatusChange message: activate the command from the event loop.
inline constexpr int KORCommandMsgRequestActivation = 1;
