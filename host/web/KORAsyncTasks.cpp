/*
 * Runs groups of HTTP GETs in the background and reports their results to receivers on the
 * interactive thread. A caller creates a logical task, adds GETs to it and then starts it; until
 * the start, the group waits in a mutex-guarded table. Pool workers perform the transfers, and a
 * shared atomic count finds the last GET, which also posts the logical task's notice. Creating a
 * task takes one reference to its receiver, which is normally released after that task's notice.
 */
#include <LUMPublishCommon/platform/KORAsyncHttpArgs.h>
#include <LUMPublishCommon/platform/KORAsyncTaskCompletionCallBack.h>
#include <LUMPublishCommon/platform/KORAsyncTaskContext.h>
#include <LUMPublishCommon/platform/KORAsyncTasksFactory.h>
#include <LUMPublishCommon/platform/KORAsyncTasksServices.h>
#include <LUMPublishCommon/platform/KORSysMultiBuffer.h>
#include <LUMPublishCommon/platform/KORSysTSUnicodeString.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>
#include <LUMPublishCommon/platform/KORUuid.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "host/system/KOREventLoop.h"
#include "host/web/KORAsyncTasksControls.h"
#include "host/web/KORAsyncWorkerPool.h"
#include "host/web/KORHttpTransfer.h"

// {00C97D97-E6CF-422A-96DE-FC82105E9CE7}
const IID IID_KORIAsyncTaskCompletionCallBack = {0x00C97D97, 0xE6CF, 0x422A,
                                                 {0x96, 0xDE, 0xFC, 0x82, 0x10, 0x5E, 0x9C, 0xE7}};

const IID& KORIAsyncTaskCompletionCallBack::ClassId() { return IID_KORIAsyncTaskCompletionCallBack; }
const char* KORIAsyncTaskCompletionCallBack::ClassName() { return "KORIAsyncTaskCompletionCallBack"; }

HRESULT KORAsyncTaskCompletionCallBack::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORIAsyncTaskCompletionCallBack, KORBaseUnknown>(this, iid, out);
}
HRESULT KORAsyncTaskCompletionCallBack::OnTaskCompleted(KORAsyncTaskContext&) { return S_OK; }
HRESULT KORAsyncTaskCompletionCallBack::OnTaskProgressed(KORAsyncTaskContext&) { return S_OK; }

// Succeeds only for a GET that was answered. A logical task's notice has status 0 but no status
// line, so it gives E_FAIL too. An answer with an empty body is S_OK with a null body, so test the
// pointer before using it.
HRESULT KORAsyncTaskContext::GetHTTPFullAnswer(KORSysTSUnicodeString& headers, KORSysTSUnicodeString& statusLine,
                                               KORSysMultiBuffer*& body) const {
  body = nullptr;
  if (_Status != 0 || !_StatusLine) return E_FAIL;
  headers = KORSysTSUnicodeString(_Headers ? _Headers->c_str() : "");
  statusLine = KORSysTSUnicodeString(_StatusLine->c_str());
  if (_Body && !_Body->empty()) {
    body = new (std::nothrow) KORSysMultiBuffer(*_Body);
    if (!body) return E_OUTOFMEMORY;
  }
  return S_OK;
}

namespace {

// A receiver's reference, taken at task creation and given back after the task's notice.
struct Receiver {
  KORIAsyncTaskCompletionCallBack* object = nullptr;
};

struct PhysicalTask {
  KORUuid id;
  Receiver receiver;
  std::string address;
  std::vector<std::string> headerLines;
};

struct LogicalTask {
  KORUuid id;
  Receiver receiver;
  std::vector<PhysicalTask> children;
};

struct Table {
  std::mutex mutex;
  std::map<std::string, LogicalTask> logical;  // not started yet
};

Table& TheTable() {
  static Table* table = new Table;  // workers may reach it until the process ends
  return *table;
}

// Delivers a notice on the interactive thread, then gives the receiver's reference back.
void PostNotice(Receiver receiver, KORAsyncTaskContext context) {
  // The context is copied into the closure, but its texts are shared pointers, so a large body is
  // not duplicated.
  KOREventLoop::Main().Post([receiver, context]() mutable {
    receiver.object->OnTaskCompleted(context);
    receiver.object->Release();
  });
}

KORAsyncTaskContext Notice(const KORUuid& id, int status) {
  KORAsyncTaskContext c;
  c._Flag = 1;
  c._TaskId = id;
  c._Status = status;
  return c;
}

struct LogicalRun {
  KORUuid id;
  Receiver receiver;
  std::atomic<int> remaining{0};
};

void RunGet(const PhysicalTask& task, const std::shared_ptr<LogicalRun>& run, const std::atomic<bool>& stopping) {
  KORHttpRequest request;
  request.address = task.address;
  request.headerLines = task.headerLines;
  request.cancel = &stopping;
  KORHttpResponse response = KORHttpPerform(request, /*journal=*/false);

  // Starts as a success and is overwritten on failure. With neither an answer nor an error code
  // the status becomes -1, so a failed GET never reports 0.
  KORAsyncTaskContext context = Notice(task.id, 0);
  if (response.answered) {
    context._Headers = std::make_shared<const std::string>(response.headerBlock);
    context._StatusLine = std::make_shared<const std::string>(response.statusLine);
    context._Body = std::make_shared<const std::string>(response.body.Data(), response.body.Size());
  } else {
    context._Status = response.transportError != 0 ? response.transportError : -1;
  }
  // The journal entry, then the GET's notice, then (after the last GET) the logical task's.
  KOREventLoop::Main().PostHostWork([exchange = response.exchange] { KORHttpJournal::Record(exchange); });
  PostNotice(task.receiver, std::move(context));
  // Counting down after posting this GET's own notice puts the logical notice behind those of all
  // the GETs. With 3 GETs the count goes 3, 2, 1, 0, and the atomic decrement lets exactly one
  // worker see 0.
  if (--run->remaining == 0) PostNotice(run->receiver, Notice(run->id, 0));
}

}  // namespace

HRESULT KORAsyncTasksFactory::CreateAsyncParallelLogicalTask(KORUuid& task, KORIAsyncTaskCompletionCallBack& receiver,
                                                             const KORUnicodeString&) {
  task = KORUuid();
  const KORUuid id = KORUuid::Generate();
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  LogicalTask& entry = t.logical[id.ToString()];
  entry.id = id;
  receiver.AddRef();
  entry.receiver.object = &receiver;
  task = id;
  return S_OK;
}

HRESULT KORAsyncTasksFactory::CreateAsyncHttpGetPhysicalTask(KORUuid& task, KORAsyncHttpArgs& args,
                                                             KORIAsyncTaskCompletionCallBack& receiver,
                                                             const KORUuid& logicalTask) {
  task = KORUuid();
  PhysicalTask get;
  get.address = args.GetURL().ConvertToChar();
  const KOROmxBaseArray& lines = args.GetRequestHeaders();
  // Entries are read from 1 to Size(), not from 0. One entry that cannot be split refuses the
  // whole GET.
  for (int i = 1; i <= lines.Size(); ++i)
    if (!KORSplitHeaderLines(lines.Get(i).Utf8(), get.headerLines)) return E_INVALIDARG;
  if (get.address.empty()) return E_INVALIDARG;
  get.id = KORUuid::Generate();

  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  // The start erases the entry, so GETs can be added only before it.
  const auto it = t.logical.find(logicalTask.ToString());
  if (logicalTask.IsNull() || it == t.logical.end()) return E_FAIL;
  // Taken after the last check that can refuse the call, so E_INVALIDARG and E_FAIL leave no
  // reference behind.
  receiver.AddRef();
  get.receiver.object = &receiver;
  task = get.id;
  it->second.children.push_back(std::move(get));
  return S_OK;
}

namespace {
std::atomic<bool> StartFails{false};
}  // namespace

void KORAsyncTasksFailStart(bool fail) { StartFails = fail; }

HRESULT KORAsyncTasksServices::StartAsyncTask(const KORUuid& logicalTask) {
  LogicalTask entry;
  {
    // Moving the entry out under the lock lets only one start win: a second call with the same id
    // gets E_FAIL.
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.logical.find(logicalTask.ToString());
    if (logicalTask.IsNull() || it == t.logical.end()) return E_FAIL;
    entry = std::move(it->second);
    t.logical.erase(it);
  }
  auto run = std::make_shared<LogicalRun>();
  run->id = entry.id;
  run->receiver = entry.receiver;
  // Must hold the full count before the first Submit. A worker may finish one GET while later ones
  // are still being submitted, and a count raised step by step could touch 0 too early.
  run->remaining = static_cast<int>(entry.children.size());
  // With no GET to count down to 0, the notice has to be posted here.
  if (entry.children.empty()) {
    PostNotice(run->receiver, Notice(run->id, 0));
    return S_OK;
  }
  for (std::size_t i = 0; i < entry.children.size(); ++i) {
    // Shared because std::function needs a copyable closure, and because the refusal path below
    // still reads this task's receiver.
    auto task = std::make_shared<PhysicalTask>(std::move(entry.children[i]));
    const bool taken = !StartFails && KORAsyncWorkerPool::Submit(
        [task, run](const std::atomic<bool>& stopping) { RunGet(*task, run, stopping); });
    if (taken) continue;
    // This GET and the ones after it never run, so the logical task's count never reaches 0:
    // no notice gives back their references or the logical task's. They go at the base level,
    // as a notice's would (work already taken gives back its own).
    std::vector<Receiver> held{run->receiver, task->receiver};
    // With 4 GETs and a refusal at i = 1, the list holds the logical task's receiver and those of
    // GETs 1, 2 and 3; GET 0 was already taken.
    for (std::size_t j = i + 1; j < entry.children.size(); ++j) held.push_back(entry.children[j].receiver);
    KOREventLoop::Main().Post([held] {
      for (const Receiver& r : held) r.object->Release();
    });
    return E_FAIL;
  }
  return S_OK;
}
