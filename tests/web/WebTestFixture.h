#pragma once
#include <gtest/gtest.h>

#include "host/system/KOREventLoop.h"
#include "host/web/KORCookieStore.h"
#include "host/web/KORHttpJournal.h"
#include "host/web/KORLogonCredentials.h"
#include "host/web/KORHttpSettings.h"
#include "host/web/KORHttpTransferProgress.h"

// Every web test starts with an empty cookie store and default settings and leaves no hook behind.
class WebTest : public testing::Test {
 protected:
  void SetUp() override {
    KOREventLoop::Main().BindToCurrentThread();
    KORCookieStore::Clear();
    KORHttpSettings::Reset();
    KORLogonCredentialSource::ForgetRefusals();
  }
  void TearDown() override {
    KORHttpTransferProgress::SetHook(nullptr);
    KORHttpJournal::SetObserver(nullptr);
    KORHttpSettings::Reset();
    KORCookieStore::Clear();
    KOREventLoop::Main().RunPending();
  }
  // Short timeouts for the tests that wait for a silent server.
  static void UseShortTimeouts() {
    KORHttpSettingsValues v = KORHttpSettings::Current();
    v.connectTimeout = std::chrono::milliseconds(2000);
    v.lowSpeedTime = std::chrono::seconds(1);
    KORHttpSettings::Set(v);
  }
};

// A response header value (or body) handed out by the client, freed with operator delete.
struct ClientBuffer {
  char* data = nullptr;
  ~ClientBuffer() { ::operator delete(data); }
};
