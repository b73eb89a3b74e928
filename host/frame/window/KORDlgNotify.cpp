/*
 * Shows a notification box without a screen: the box is journaled, an answer is sought and the
 * name of the closing button is returned. DisplayBlocked blocks its caller in a nested turn of the
 * main event loop until the shared record of the open box holds an answer, then journals the
 * closing.
 */
#include <LUMPublishCommon/platform/KORDlgNotify.h>

#include <chrono>
#include <cstring>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmState.h"
#include "host/system/KOREventLoop.h"

KORDlgNotify::KORDlgNotify(KORDialog* parent, const KORString& name, KORDlgStyle style)
    : KORDialog(parent, name, style) {}

KORDlgNotify::~KORDlgNotify() = default;

KORString KORDlgNotify::DisplayBlocked(const KORUnicodeString& message, const KORUnicodeString& title) {
  const KORFrmHostControls::DialogView view{GetName().Str(), title.Utf8(), message.Utf8(), GetStyle()};
  KORFrmJournal::Add({KORFrmJournal::Kind::Dialog, view.name, view.title, view.message, view.style});

  auto& dialogs = KORFrmState::TheDialogs();
  KORFrmState::OpenDialog shown;
  {
    const auto& answerer = KORFrmState::TheSettings().answerer;
    // Without an answerer the box closes at once with "Close". An empty answer keeps it open until
    // another part of the host fills in the record listed below.
    shown.answer = answerer ? answerer(view) : "Close";
  }
  {
    std::lock_guard lock(dialogs.mutex);
    // The list holds the address of a local, so the entry must be erased before this method
    // returns.
    dialogs.open.push_back(&shown);
  }
  // The modal loop: the host's own work goes on (a page keeps being read, a progress line
  // moves); module work waits until the box is closed, as behind any modal box.
  auto answered = [&] {
    std::lock_guard lock(dialogs.mutex);
    return !shown.answer.empty();
  };
  {
    KOREventLoop::NestedTurn modal(KOREventLoop::Main());
    // The second is only the length of one wait; the box itself has no time limit.
    while (!KOREventLoop::Main().RunUntil(answered, std::chrono::seconds(1))) {
    }
  }
  std::string answer;
  {
    std::lock_guard lock(dialogs.mutex);
    std::erase(dialogs.open, &shown);
    answer = shown.answer;
  }
  KORFrmJournal::Add({KORFrmJournal::Kind::DialogClosed, view.name, "", answer, 0});
  return KORString(answer);
}

const char* KORDlgNotify::IsA() const { return ClassName(); }
bool KORDlgNotify::IsAKindOf(const char* className) const {
  return (className && std::strcmp(className, ClassName()) == 0) || KORDialog::IsAKindOf(className);
}
const char* KORDlgNotify::ClassName() { return "KORDlgNotify"; }
