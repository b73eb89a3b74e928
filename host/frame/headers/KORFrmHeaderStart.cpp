// What a person's pick of a command header does.
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <LUMPublishCommon/platform/KORDlgNotify.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include "host/frame/commands/KORFrmCommands.h"
#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/headers/KORFrmHeaders.h"
#include "host/frame/headers/KORModuleLoader.h"
#include "host/objectmodel/KORObjectDictionary.h"

namespace {

constexpr const char* Catalog = "KORFrmCommandHeader";

// Journals the failure, and tells the person when there is a frame to show it in.
void Refuse(const KORCommandHeader& header, const char* messageKey, const std::string& reason) {
  // Each refusal passes the same three parameters in this order: class name, module name, reason.
  // A new message key gets them too.
  const KORUnicodeString parameters[] = {KORUnicodeString(header.GetCommandClassName().CastToCharPtr()),
                                         KORUnicodeString(header.GetModuleName().CastToCharPtr()),
                                         KORUnicodeString(reason.c_str())};
  const KORUnicodeString message =
      KORMsgCatalog::BuildMessage(Catalog, messageKey, parameters, 3, KORUnicodeString(reason.c_str()));
  // Journalled before the frame is looked up, so a failure leaves a trace even when there is no
  // window to show it in.
  KORFrmJournal::Add({KORFrmJournal::Kind::Error, header.GetID().Str(), "", message.Utf8(), 0});
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  if (!frame) return;
  auto* notice = new KORDlgNotify(frame->GetMainWindow(), "CommandHeaderError", KORDlgNfyError | KORDlgNfyOK);
  if (!notice) return;
  notice->DisplayBlocked(message, KORMsgCatalog::BuildMessage(Catalog, "CommandNotStartedTitle", nullptr, 0,
                                                              KORUnicodeString("Command not available")));
  // Requested only after the blocking display has returned, because the notice is in use until
  // then.
  notice->RequestDelayedDestruction();
}

}  // namespace

namespace KORFrmHeaders {

// Loads the module, finds the factory by class name and lets it create the command; a failure in
// one of these steps goes through Refuse and answers null. A null, unavailable or hidden header
// also answers null, but silently, with no journal entry and no notice.
KORCommand* Start(KORCommandHeader* header) {
  if (!header || !header->IsAvailable() || !header->GetVisibility()) return nullptr;
  const std::string module = header->GetModuleName().Str();
  const std::string className = header->GetCommandClassName().Str();
  std::string reason;
  // The module comes first, because the factory lookup below relies on what loading it made
  // available. On failure `reason` carries the loader's explanation into the notice.
  if (KORModuleLoader::Load(module, reason) < 0) {
    Refuse(*header, "ModuleNotFoundMessage", reason);
    return nullptr;
  }
  const KORFactoryFunction factory = KORObjectDictionary::FindFactory(className);
  if (!factory) {
    Refuse(*header, "FactoryNotFoundMessage", "no factory named " + className);
    return nullptr;
  }
  KORCommand* command = nullptr;
  {
    KORAfrCommandHeaderArgs* arguments = header->GetArgs();
    // The arguments are in place only while the factory runs, so a command must take what it needs
    // from them during its creation. The inner block ends the scope before Refuse can open a
    // blocking notice, during which another start could happen.
    KORFrmCommands::StartScope scope(arguments);
    if (arguments) arguments->Release();  // the scope holds its own reference
    command = factory();
  }
  // The creation reference stays with the command until it asks for its delayed destruction.
  if (!command) {
    // Shares its message key with the missing factory; the reason text tells the two cases apart.
    Refuse(*header, "FactoryNotFoundMessage", "the factory " + className + " gave no command");
    return nullptr;
  }
  // Written after the factory has returned, so whatever the command journals during its creation
  // stands before this entry.
  KORFrmJournal::Add({KORFrmJournal::Kind::Command, command->GetName().Str(), "",
                      "started by " + header->GetID().Str(), 0});
  return command;
}

}  // namespace KORFrmHeaders
