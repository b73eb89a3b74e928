#pragma once
#include <LUMPublishCommon/platform/KORStateCommand.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

class KORLUMQoLoServices;

// Publishes one file on the community server in one go: signs in through CAS, reads the types and
// size limits the server accepts, uploads the file, names and publishes the new item with an
// edit, and tells each step's result in one notice (an error notice at the first step that
// fails, saying why). The header that starts it gives the arguments "File" (the file's path),
// "CommunityID", and optionally "Title" (default: the file's name) and "Description".
class KORLUMQoloMediaFlowCmd : public KORStateCommand {
 public:
  KORLUMQoloMediaFlowCmd();
  ~KORLUMQoloMediaFlowCmd() override;
  void BuildGraph() override;

 private:
  bool Publish(void* data);

  KORUnicodeString _File;
  KORUnicodeString _Community;
  KORUnicodeString _Title;
  KORUnicodeString _Description;
  // Made with new, given back with Release: the one way this module holds a client.
  KORLUMQoLoServices* _Client = nullptr;
};

// The factory entered in the host's dictionary under "KORLUMQoloMediaFlowCmd".
KORCommand* fctCreateKORLUMQoloMediaFlowCmd();
