#pragma once

// What a command answers when the frame activates, deactivates or cancels it.
enum KORStatusChangeRC : int {
  KORStatusChangeRCCompleted = 0,  // the command took the change
  KORStatusChangeRCAborted = 1,    // the command refused it
};

// Command message values of RequestStatusChange.
inline constexpr int KORCommandMsgRequestActivation = 1;
