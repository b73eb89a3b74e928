// The share command with the scripted viewer: creation to the page shown (a new panel, and the
// hidden panel found again), and "StartUpload" to uploadDone for the sample bicycle against the
// devserver, whole and phase by phase (export, login, classification, upload) with the same
// module code the command runs.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <chrono>
#include <filesystem>
#include <string>

#include <LUMPublishCommon/platform/KORIPLMComponent.h>

#include "bench/support/ShareBenchSession.h"
#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/plm/KORPLMSession.h"
#include "host/system/KOREventLoop.h"
#include "bench/support/BenchMain.h"

namespace {

constexpr const char* kPanel = "LUMWebSharePanel";
// Points at the local object in main, set just before the benchmarks run; it is null until then,
// so nothing may use it at registration.
ShareBenchSession* session = nullptr;

// The 30-second limit keeps a share that never completes from hanging the program; most callers
// turn a false answer into a skipped benchmark.
bool Pump(const std::function<bool()>& done) { return KOREventLoop::Main().RunUntil(done, std::chrono::seconds(30)); }

// Only a match at position 0 counts, so the prefix "shown" does not match "not shown". The whole
// journal is searched, old entries included, which is why the callers clear it between rounds.
bool JournalHas(KORFrmJournal::Kind kind, const std::string& prefix) {
  for (const auto& e : KORFrmJournal::Entries())
    if (e.kind == kind && e.text.rfind(prefix, 0) == 0) return true;
  return false;
}

// Cancels as the page would, then runs the loop until the command is gone, so that the next
// iteration does not start beside a live one. Both callers pause the clock around it.
void EndShare(benchmark::State& state) {
  KORFrmTestControls::PostNotification(kPanel, "CancelShare=");
  if (!Pump([] { return !ShareBenchSession::CommandAlive(); })) state.SkipWithError("the command did not end");
}

void CommandToPageShown(benchmark::State& state) {
  // With 0 the panels are removed before each start, so each one is built anew. With 1 they are
  // left in place, and as the 0 run is registered first, its last panel is there to be found.
  const bool reuse = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    if (!reuse) KORFrmTestControls::RemoveAllComponents();
    // A "shown" entry from the previous iteration would end the wait below at once and give a time
    // near zero.
    KORFrmJournal::Clear();
    state.ResumeTiming();
    ShareBenchSession::StartShare();
    if (!Pump([] { return JournalHas(KORFrmJournal::Kind::PanelVisible, "shown"); }))
      state.SkipWithError("the page was not shown");
    state.PauseTiming();
    EndShare(state);
    state.ResumeTiming();
  }
  state.SetLabel(reuse ? "hidden panel found again" : "panel created");
}

void StartUploadToUploadDone(benchmark::State& state) {
  // Decoded, the value is a JSON object with platform_instance set to the devserver's community
  // address, community_id "1001" and content_type "model".
  const std::string payload = "StartUpload=%7B%22platform_instance%22%3A%22" + session->server().community() +
                              "%22%2C%22community_id%22%3A%221001%22%2C%22content_type%22%3A%22model%22%7D";
  for (auto _ : state) {
    state.PauseTiming();
    ShareBenchSession::StartShare();
    Pump([] { return JournalHas(KORFrmJournal::Kind::PanelVisible, "shown"); });
    // Drops this round's "shown", which would satisfy the next iteration's wait too early, and any
    // uploadDone left from the round before.
    KORFrmJournal::Clear();
    state.ResumeTiming();
    KORFrmTestControls::PostNotification(kPanel, payload);
    // Only a first argument that begins with 1 ends the wait; an uploadDone call with another
    // value lets it run to the time limit.
    if (!Pump([] { return JournalHas(KORFrmJournal::Kind::Script, "uploadDone(\"1"); }))
      state.SkipWithError("no completion call");
    state.PauseTiming();
    EndShare(state);
    state.ResumeTiming();
  }
}

// Preparation, search, simplification and export are all timed. The simplified component is
// released even when the export fails, since SkipWithError does not leave the body.
void PhaseExport(benchmark::State& state) {
  for (auto _ : state) {
    KORLUMModelPreparation preparation(KORLUMPreparationVariant::Share);
    preparation.SetUpSimplification();
    KORIPLMComponent_var bicycle(KORPLMSession::Find("prd-bicycle"));
    KORIPLMComponent* toExport = preparation.SimplifyComponent(bicycle);
    KORUnicodeString path;
    if (preparation.ExportComponent(toExport, 1, path) < 0) state.SkipWithError("export failed");
    toExport->Release();
  }
}

void PhaseLogin(benchmark::State& state) {
  for (auto _ : state) {
    // A new client each time, so no login state held by the object carries over; its construction
    // and destruction are part of the figure.
    KORLUMQoLoServices client(KORUnicodeString(session->server().community().c_str()), nullptr);
    if (client.Login(1) < 0) state.SkipWithError("login failed");
  }
}

void PhaseClassification(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KORLUMQoLoServices client(KORUnicodeString(session->server().community().c_str()), nullptr);
    client.Login(1);
    state.ResumeTiming();
    KORUnicodeString type;
    int limit = 0;
    // Stricter than the sign tests of the other phases: a positive status counts as a failure too.
    if (client.GetInfoFromExtension("kvmd", type, limit) != S_OK) state.SkipWithError("classification failed");
  }
}

void PhaseUpload(benchmark::State& state) {
  // Only read here, so Product.kvmd must already lie in the session's folder, which is also
  // KORTemp; the benchmarks that export are registered earlier and so run first.
  const KORUnicodeString file((std::filesystem::path(session->folder()) / "Product.kvmd").string());
  for (auto _ : state) {
    state.PauseTiming();
    KORLUMQoLoServices client(KORUnicodeString(session->server().community().c_str()), nullptr);
    client.Login(1);
    state.ResumeTiming();
    KORUnicodeString id, type, message;
    // A status that is not negative is not enough: an upload without an identifier also counts as
    // failed.
    if (client.AddMediaSync("1001", file, "", "", "model", id, type, message) < 0 || id.IsEmpty())
      state.SkipWithError("upload failed");
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file.Utf8()));
}

// The fixed count stops the library from searching for one, so the untimed setup runs 200 times
// per argument and no more. Real time is used because an iteration waits for work outside this
// thread, which its CPU time would leave out.
BENCHMARK(CommandToPageShown)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(StartUploadToUploadDone)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PhaseExport)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PhaseLogin)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PhaseClassification)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PhaseUpload)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

void PrintHelp() {
  std::fputs(
      "bench_share: the share command with the scripted viewer: creation to the page shown, and\n"
      "\"StartUpload\" to uploadDone for the sample bicycle against an in-process devserver, whole and\n"
      "phase by phase (export, login, classification, upload).\n"
      "\n"
      "Environment:\n"
      "  PUBLISH_TO_QOLO_COMPRESSION  simplification before the export, 0 to 3 (default 2)\n"
      "  KOR_URL_VIEWER, KORTemp, TQOLOER_URL, TQOLOER_CAS_URL, KOR_LOGON_USER, KOR_LOGON_PASSWORD\n"
      "                               set by the program for itself (scripted, a fresh folder, its own\n"
      "                               devserver and user)\n"
      "\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Asked first, so that --help neither starts a devserver nor creates a folder.
  if (AnswerHelp(argc, argv, PrintHelp)) return 0;
  benchmark::Initialize(&argc, argv);
  // Must outlive the run, as the benchmarks reach it through the pointer; its destructor closes
  // the product and deletes the folder on return. When it is not ready it has already printed the
  // reason.
  ShareBenchSession shared("scripted", "lum-bench-share-");
  if (!shared.Ready()) return 1;
  session = &shared;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
