#pragma once
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORCommand.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/webclient/BenchSupport.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/plm/KORPLMSession.h"
#include "host/system/KOREventLoop.h"

// What both share benchmarks stand on: the main event loop bound, the viewer chosen, a fresh
// KORTemp, the devserver with the person signed in once (later logins find the CAS session), and
// the sample bicycle open. Undone, with the frame's test state, when it goes.
class ShareBenchSession {
 public:
  ShareBenchSession(const char* viewer, const std::string& folderPrefix)
      : _Folder(std::filesystem::temp_directory_path() / (folderPrefix + std::to_string(::getpid()))) {
    KOREventLoop::Main().BindToCurrentThread();
    ::setenv("KOR_URL_VIEWER", viewer, 1);
    std::filesystem::create_directories(_Folder);
    ::setenv("KORTemp", _Folder.string().c_str(), 1);
    _Server = std::make_unique<BenchServer>();
    std::string message;
    if (KORPLMSession::OpenFile(std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json", message) < 0) {
      std::fprintf(stderr, "cannot open the sample product: %s\n", message.c_str());
      return;
    }
    if (!_Server->LogOn()) {
      std::fprintf(stderr, "cannot log on to the devserver\n");
      return;
    }
    KORFrmTestControls::Reset();
    _Ready = true;
  }
  ~ShareBenchSession() {
    KORFrmTestControls::Reset();
    KORPLMSession::Close();
    _Server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(_Folder, ignored);
  }
  ShareBenchSession(const ShareBenchSession&) = delete;
  ShareBenchSession& operator=(const ShareBenchSession&) = delete;

  bool Ready() const { return _Ready; }
  BenchServer& server() { return *_Server; }
  std::string folder() const { return _Folder.string(); }

  // Starts the share command on the bicycle, as its menu entry does.
  static void StartShare() {
    KORSmartPtr<KORAfrCommandHeaderArgs> arguments;
    arguments.adopt(new KORAfrCommandHeaderArgs());
    KORListValKORBaseUnknown_var objects;
    objects.Append(KORBaseUnknown_var(KORPLMSession::Find("prd-bicycle")));
    arguments->Set("SelectionList", KORBoxingOfKORListValKORBaseUnknown_var::Box(objects));
    KORFrmTestControls::StartCommand([] { return fctCreateKORLUMShareToCommunityCmd(); }, arguments);
  }

  static bool CommandAlive() {
    for (const std::string& name : KORFrmTestControls::LiveCommands())
      if (name == "KORLUMShareToCommunityCmd") return true;
    return false;
  }

 private:
  std::filesystem::path _Folder;
  std::unique_ptr<BenchServer> _Server;
  bool _Ready = false;
};
