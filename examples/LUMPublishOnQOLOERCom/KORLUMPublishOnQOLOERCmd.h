#pragma once
#include <LUMPublishCommon/classic/KORLUMPublishCmd.h>

class KORLUMQoLoServices;

// The classic publish command for the community server: logs in through CAS with its own client
// of the server ("TQOLOER_URL"), and uploads each exported product as a media item into the
// community named by the setting QOLOER_COMMUNITY_ID (the header's "CommunityID" argument is
// used instead when it holds a real identifier rather than its placeholder).
class KORLUMPublishOnQOLOERCmd : public KORLUMPublishCmd {
 public:
  KORLUMPublishOnQOLOERCmd();
  ~KORLUMPublishOnQOLOERCmd() override;

 protected:
  HRESULT BuildLoginCommand(KORStateCommand*& loginCommand) override;
  bool IsConnected(void* data) override;
  HRESULT UploadModelToServer(const KORUnicodeString& filePath, const KORUnicodeString& displayName,
                              const KORUnicodeString& owner, const KORUnicodeString& description, int& errorCode,
                              KORUnicodeString& message) override;

 private:
  KORUnicodeString CommunityId() const;

  KORLUMQoLoServices* _Client = nullptr;
  // The login sub-command built for the base, which owns it and destroys it after this class's
  // members have gone; kept to stop it before the client goes.
  KORStateCommand* _LoginCommand = nullptr;
  bool _Connected = false;
  KORUnicodeString _HeaderCommunity;  // "CommunityID" of the header that started the command
};

// The factory the module enters in the host's dictionary under "KORLUMPublishOnQOLOERCmd".
KORCommand* fctCreateKORLUMPublishOnQOLOERCmd();
