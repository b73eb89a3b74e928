#include "tests/reliability/ReliabilityFixture.h"

#include <filesystem>
#include <utility>

#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include "host/frame/KORFrmTestControls.h"
#include "host/web/KORHostSessionArgs.h"
#include "tests/support/AddressSanitizer.h"
#include "tests/support/BoundedWait.h"

namespace {

// Every notice the share upload can show.
const std::pair<const char*, const char*> kNotices[] = {
    {"ErrorLoginTitle", "ErrorLoginMessage"},
    {"ErrorMediaCreationTitle", "ErrorMediaCreationMessage"},
    {"ErrorSelectionTitle", "ErrorSelectionMessage"},
    {"PublicationFailedModelTitle", "PublicationFailedModelMessage"},
    {nullptr, "PublicationSucceededMessage"},  // under the frame's own "Information" title
};

}  // namespace

void ReliabilityTest::SetUp() {
  ShareTest::SetUp();
  KORHttpSettings::Set(ShortLimits());
}

KORHttpSettingsValues ReliabilityTest::ShortLimits() {
  // Starting from the current values leaves the settings not named here as they are.
  KORHttpSettingsValues values = KORHttpSettings::Current();
  values.connectTimeout = std::chrono::milliseconds(1000);
  values.lowSpeedTime = std::chrono::seconds(1);
  values.totalTimeout = std::chrono::milliseconds(3000);
  // The sample's export is small: no extra time for its body beyond the total.
  values.minUploadBytesPerSecond = 64u << 20;
  return values;
}

std::chrono::milliseconds ReliabilityTest::BlockedBound() {
  const KORHttpSettingsValues limits = ShortLimits();
  // The export and the login before the transfer, and the reading of its answer (10 MB of JSON in
  // one case), take longer on a loaded machine and far longer in an unoptimised build (the
  // sanitizers'); the limits themselves do not.
  const std::chrono::milliseconds work(kAddressSanitizerBuild ? 8000 : 2000);
  return std::max(limits.totalTimeout, limits.connectTimeout) + ForLoad(work);
}

void ReliabilityTest::FreshFlow() {
  KORFrmTestControls::Reset();
  ClearCookies();
  KORHostSessionArgs::Clear();
  server().clearFaults();
  server().clearRequests();
  // The entries are removed one by one so that the folder itself stays.
  for (const auto& entry : std::filesystem::directory_iterator(Temp().path())) std::filesystem::remove_all(entry);
}

std::chrono::milliseconds ReliabilityTest::TimedStartUpload(const std::string& server, const std::string& community,
                                                            const std::string& contentType) {
  // The steady clock is not moved by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  StartUpload(server, community, contentType);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

std::string ReliabilityTest::ShownNotice() {
  const auto shown = Notices();
  if (shown.empty()) return "-";
  std::string all;
  for (const std::string& notice : shown) {
    std::string described = "(not in the catalog): " + notice;
    // Without a '|', find gives npos, and npos + 1 wraps to 0, so the whole notice counts as the
    // message.
    const std::string message = notice.substr(notice.find('|') + 1);
    for (const auto& [titleKey, messageKey] : kNotices) {
      // An entry with a null title key is matched by its message alone, because its title comes
      // from the frame.
      const bool matches = titleKey ? notice == Notice(titleKey, messageKey)
                                    : message == KORMsgCatalog::BuildMessage("KORLUMPublishOnLUMCmd", messageKey).Utf8();
      if (matches) described = (titleKey ? std::string(titleKey) + "/" : std::string()) + messageKey + ": " + notice;
    }
    all += (all.empty() ? "" : "; ") + described;
  }
  return all;
}

std::string ReliabilityTest::PageResult() {
  const auto results = KORFrmTestControls::ControllerResults(kPanel);
  // The last answer belongs to the latest call; earlier ones are passed over.
  std::string text = results.empty() ? "no answer" : results.back();
  std::string calls;
  for (const auto& e : Journal(KORFrmJournal::Kind::Script)) calls += (calls.empty() ? "" : " ") + e.text;
  return text + ", " + (calls.empty() ? "no page call" : calls);
}

bool ReliabilityTest::Cancel() {
  Notify("CancelShare=");
  return CommandEnds();
}
