// Simplification services: the abstraction generator makes a distiller reference carrying the
// component's whole mesh; the ratio step decimates that mesh.
#include <LUMPublishCommon/platform/KORIDstAbstractionGenerator.h>
#include <LUMPublishCommon/platform/KORIDstAdvSimplificationServices.h>
#include <LUMPublishCommon/platform/KORIDstSimplificationServices.h>
#include <LUMPublishCommon/platform/KOROmbLifeCycleRootsBag.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <map>
#include <meshoptimizer.h>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "host/plm/KORPLMHostState.h"
#include "host/plm/KORPLMMeshScratch.h"
#include "host/system/KORParallelFor.h"
#include "host/system/KORWorkStop.h"

namespace {

using KORPLMTestControls::Factory;

bool FactoryFails(Factory factory) {
  KORPLMHostState& s = KORPLMState();
  ++s.Records.FactoryCalls[static_cast<int>(factory)];
  return s.FailFactory[static_cast<int>(factory)];
}

class SimplificationServices : public KORIDstSimplificationServices {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    return KORQueryAs<KORIDstSimplificationServices, KORBaseUnknown>(this, iid, out);
  }
  bool IsAvailable(void*) override { return KORPLMCurrentDatabase() && KORPLMState().SimplificationAvailable; }
  unsigned long Release() override {
    KORPLMRecordRelease("release SimplificationServices");
    return KORIDstSimplificationServices::Release();
  }
};

// Bytes the simplification of a part holds at once: the weld's remap and welded copy, the
// simplified indices when they cannot take the welded ones' place, and the mesh library's own
// temporaries (measured: 96 bytes a vertex and 24 an index, with room for its hash table's
// rounding), then the scratch's alignment.
std::size_t WorkingBytes(const KORPLMMesh& mesh, bool lockBorders) {
  const std::size_t vertices = mesh.VertexCount(), indices = mesh.Indices.size();
  return 4 * vertices + (12 * vertices + 4 * indices) + (lockBorders ? 0 : 4 * indices) +
         (104 * vertices + 24 * indices) + (1u << 16);
}

// Simplifies a welded mesh into `kept` (which may be `indices`) and answers a copy that keeps only
// the vertices the result uses, in the order it uses them.
KORPLMMesh Simplified(const float* positions, std::size_t vertices, const std::uint32_t* indices, std::size_t count,
                      std::uint32_t* kept, double ratio, bool lockBorders) {
  const std::size_t target = static_cast<std::size_t>(static_cast<double>(count / 3) * ratio) * 3;
  // The error bound is relative to the mesh extent; 1 lets the ratio alone decide.
  std::size_t left = meshopt_simplify(kept, indices, count, positions, vertices, sizeof(float) * 3, target, 1.0f,
                                      lockBorders ? static_cast<unsigned>(meshopt_SimplifyLockBorder) : 0u, nullptr);
  // Topology can stop the edge collapses early; without locked borders fall back to clustering.
  if (!lockBorders && left > target + target / 20)
    left = meshopt_simplifySloppy(kept, indices, count, positions, vertices, sizeof(float) * 3, target, 1.0f, nullptr);
  KORPLMScratchArray<unsigned> remap(vertices);
  const std::size_t used = meshopt_optimizeVertexFetchRemap(remap.data(), kept, left, vertices);
  KORPLMMesh out;
  out.Positions.resize(used * 3);
  out.Indices.resize(left);
  meshopt_remapIndexBuffer(out.Indices.data(), kept, left, remap.data());
  meshopt_remapVertexBuffer(out.Positions.data(), positions, vertices, sizeof(float) * 3, remap.data());
  return out;
}

// Welds vertices of equal position first, so that parts made of separate faces are closed for the
// simplifier, and drops vertices no triangle uses.
KORPLMMesh Decimated(const KORPLMMesh& source, double ratio, bool lockBorders) {
  KORPLMScratchArray<unsigned> remap(source.VertexCount());
  const std::size_t unique = meshopt_generateVertexRemap(remap.data(), source.Indices.data(), source.Indices.size(),
                                                         source.Positions.data(), source.VertexCount(), sizeof(float) * 3);
  KORPLMScratchArray<float> positions(unique * 3);
  KORPLMScratchArray<std::uint32_t> indices(source.Indices.size());
  meshopt_remapIndexBuffer(indices.data(), source.Indices.data(), source.Indices.size(), remap.data());
  meshopt_remapVertexBuffer(positions.data(), source.Positions.data(), source.VertexCount(), sizeof(float) * 3,
                            remap.data());
  // The simplifier may write over its own input; the clustering fallback needs the input again.
  if (lockBorders)
    return Simplified(positions.data(), unique, indices.data(), indices.size(), indices.data(), ratio, lockBorders);
  KORPLMScratchArray<std::uint32_t> kept(indices.size());
  return Simplified(positions.data(), unique, indices.data(), indices.size(), kept.data(), ratio, lockBorders);
}

// Threads whose scratch fits the budget. A thread keeps its scratch from part to part and takes
// the largest part left each time, so its scratch is that of its first part: the threads hold at
// most the working memory of as many of the largest parts. The budget is one and a half times the
// model's own size: in the default mode (half the triangles kept) the model, its simplified copy
// and this stay within three times the file, as the upload of the file does later. A small model
// may take up to 32 MiB, little beside a desktop's memory, so that it too gets more than one
// thread; more would take a model of a million triangles past three times its file.
unsigned ThreadsWithinMemory(const std::vector<const KORPLMMesh*>& meshes, const std::vector<std::size_t>& working,
                             const std::vector<std::size_t>& order) {
  std::size_t model = 0;
  for (const KORPLMMesh* mesh : meshes) model += mesh->Positions.size() * sizeof(float) + mesh->Indices.size() * 4;
  const std::size_t budget = std::max<std::size_t>(model + model / 2, std::size_t{32} << 20);
  const unsigned most = KORPLMWorkerThreads();
  unsigned threads = 1;
  for (std::size_t held = working[order[0]]; threads < most && threads < order.size(); ++threads) {
    held += working[order[threads]];
    if (held > budget) break;
  }
  return threads;
}

// One decimation of a model's distinct meshes, on threads of its own so that the interactive
// thread can give it up: the mesh library cannot be stopped inside a mesh, and one large mesh
// takes seconds. A run given up ends after the meshes its threads are on; it holds its sources
// and its results until then, so nothing it touches goes before it ends.
struct DecimationRun {
  std::vector<std::shared_ptr<const KORPLMMesh>> Meshes;
  std::vector<std::size_t> Working, Order;  // working bytes of each mesh; the largest first
  std::vector<std::shared_ptr<const KORPLMMesh>> Results;
  double Ratio = 1;
  bool LockBorders = false;
  unsigned Threads = 1;
  std::atomic<bool> Failed{false}, GivenUp{false};
  std::mutex DoneMutex;
  std::condition_variable DoneChanged;
  bool Done = false;

  void Run() {
    KORParallelFor(Order.size(), Threads, [this](std::size_t job) {
      const std::size_t slot = Order[job];
      if (Failed || GivenUp) return;
      try {
        KORPLMMeshScratch::Reserve(Working[slot]);
        Results[slot] = std::make_shared<const KORPLMMesh>(Decimated(*Meshes[slot], Ratio, LockBorders));
      } catch (const std::bad_alloc&) {
        Failed = true;
      }
    });
    KORPLMMeshScratch::Release();  // this thread's; the others' went with their threads
#if defined(__GLIBC__)
    // The worker threads' heaps keep what the simplifier freed; give it back before the upload
    // buffer is made, or the share's peak holds both.
    malloc_trim(0);
#endif
    std::lock_guard lock(DoneMutex);
    Done = true;
    DoneChanged.notify_all();
  }
};

// How often the interactive thread looks at the host's stop while a decimation runs.
constexpr std::chrono::milliseconds kStopLook{50};

// Decimates each distinct mesh of the placed meshes once, the largest first, on the worker
// threads as far as their working memory fits the budget; the pieces that share a mesh share its
// decimated copy. Each result depends only on its own mesh, so the outcome is the same whatever
// the number of threads. `threads`: the threads it ran on. E_OUTOFMEMORY when memory ran out,
// E_ABORT when the host's work was asked to stop (KORWorkStop) before it ended; the pieces are
// then as they were.
HRESULT DecimatePieces(KORPLMPlacedMeshes& placed, double ratio, bool lockBorders, unsigned& threads) {
  KORPLMMeshScratch::Install();
  auto run = std::make_shared<DecimationRun>();
  std::map<const KORPLMMesh*, std::size_t> slotOf;
  for (const KORPLMPlacedMesh& piece : placed.Pieces)
    if (slotOf.emplace(piece.Mesh.get(), run->Meshes.size()).second) run->Meshes.push_back(piece.Mesh);
  if (run->Meshes.empty()) return S_OK;
  const std::size_t count = run->Meshes.size();
  std::vector<const KORPLMMesh*> meshes;
  for (const auto& mesh : run->Meshes) meshes.push_back(mesh.get());
  run->Working.resize(count);
  for (std::size_t slot = 0; slot < count; ++slot) run->Working[slot] = WorkingBytes(*meshes[slot], lockBorders);
  run->Order.resize(count);
  std::iota(run->Order.begin(), run->Order.end(), 0);
  std::stable_sort(run->Order.begin(), run->Order.end(),
                   [&](std::size_t a, std::size_t b) { return run->Working[a] > run->Working[b]; });
  run->Results.resize(count);
  run->Ratio = ratio;
  run->LockBorders = lockBorders;
  run->Threads = threads = ThreadsWithinMemory(meshes, run->Working, run->Order);
  std::thread worker;
  try {
    worker = std::thread([run] { run->Run(); });
  } catch (const std::system_error&) {
    run->Run();  // no thread to be had: this one does it, to the end
  }
  if (worker.joinable()) {
    std::unique_lock lock(run->DoneMutex);
    while (!run->DoneChanged.wait_for(lock, kStopLook, [&] { return run->Done; })) {
      if (!KORWorkStop::Requested()) continue;
      run->GivenUp = true;
      lock.unlock();
      worker.detach();  // it ends by itself after its current meshes
      return E_ABORT;
    }
    lock.unlock();
    worker.join();
  }
  if (run->Failed) return E_OUTOFMEMORY;
  for (KORPLMPlacedMesh& piece : placed.Pieces) piece.Mesh = run->Results[slotOf[piece.Mesh.get()]];
  return S_OK;
}

KORPLMReferenceObject* AsDistiller(KORBaseUnknown* object) {
  KORPLMObject* product = object ? KORPLMAsObject(object) : nullptr;  // a handle stands for its stored object
  auto* reference = product ? dynamic_cast<KORPLMReferenceObject*>(product->Stored()) : nullptr;
  return reference && reference->TypeName() == KORPLMBuiltinTypes::Distiller ? reference : nullptr;
}

class AdvSimplificationServices : public KORIDstAdvSimplificationServices {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    return KORQueryAs<KORIDstAdvSimplificationServices, KORBaseUnknown>(this, iid, out);
  }
  unsigned long Release() override {
    KORPLMRecordRelease("release AdvSimplificationServices");
    return KORIDstAdvSimplificationServices::Release();
  }
  HRESULT SimplifyByRatio(KORBaseUnknown_var& result, double& ratio, unsigned char& keepBorders,
                          int& reserved) override {
    KORPLMHostState& s = KORPLMState();
    KORPLMReferenceObject* distiller = AsDistiller(result.get());
    KORPLMTestControls::RatioStep step{distiller ? distiller->Id() : std::string(), ratio, keepBorders, reserved, -1, -1};
    if (distiller && distiller->Placed()) step.TrianglesBefore = step.TrianglesAfter = distiller->TriangleCount();
    HRESULT hr = S_OK;
    if (!distiller || !(ratio > 0 && ratio <= 1)) hr = E_INVALIDARG;
    else if (s.FailRatioStep) hr = E_FAIL;
    else if (distiller->Placed() && distiller->TriangleCount() > 0 && ratio < 1) {  // points alone: nothing to reduce
      KORPLMPlacedMeshes placed = *distiller->Placed();
      hr = DecimatePieces(placed, ratio, keepBorders != 0, step.Threads);
      if (SUCCEEDED(hr)) {
        distiller->SetPlaced(std::make_shared<const KORPLMPlacedMeshes>(std::move(placed)));
        step.TrianglesAfter = distiller->TriangleCount();
      }
    }
    KORPLMKeepRecord(s.Records.RatioSteps, step);
    return hr;
  }
};

std::string Text(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

class AbstractionGenerator : public KORIDstAbstractionGenerator {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    return KORQueryAs<KORIDstAbstractionGenerator, KORBaseUnknown>(this, iid, out);
  }
  unsigned long Release() override {
    KORPLMRecordRelease("release AbstractionGenerator");
    return KORIDstAbstractionGenerator::Release();
  }
  HRESULT SetGenerationMode(int mode) override { return Record("SetGenerationMode(" + std::to_string(mode) + ")"); }
  HRESULT SetAccuracy(float accuracy) override { return Record("SetAccuracy(" + Text(accuracy) + ")"); }
  HRESULT SetGeneratorName(KORUnicodeString name) override { return Record("SetGeneratorName(" + name.Utf8() + ")"); }
  HRESULT SetFlag(int flag) override { return Record("SetFlag(" + std::to_string(flag) + ")"); }

  HRESULT GenerateAbstraction(KORIPLMComponent_var component, KORBaseUnknown_var& result,
                              KOROmbLifeCycleRootsBag& roots, int) override {
    KORPLMHostState& s = KORPLMState();
    KORPLMDatabase* db = KORPLMCurrentDatabase();
    KORPLMObject* object = component ? KORPLMAsObject(component.get()) : nullptr;
    KORPLMReferenceObject* source = object ? object->ResolveReference() : nullptr;
    KORPLMTestControls::Generation record{object ? object->Id() : std::string(), {}, s.ActiveUnlockers > 0};
    HRESULT hr = S_OK;
    if (!db || s.FailGeneration) hr = E_FAIL;
    else if (!source) hr = E_INVALIDARG;
    else {
      KORSmartPtr<KORPLMReferenceObject> distiller;
      distiller.adopt(new KORPLMReferenceObject(db->NewIdentifier("dst-"), source->Name() + " (simplified)",
                                                KORPLMBuiltinTypes::Distiller));
      if (!distiller) return E_OUTOFMEMORY;
      distiller->Attributes() = source->Attributes();
      // The parts' meshes are shared, not copied: keeping every triangle costs no memory.
      distiller->SetPlaced(std::make_shared<const KORPLMPlacedMeshes>(source->PlacedMeshes()));
      result = static_cast<KORIPLMComponent*>(distiller.get());
      if (s.GenerationFillsRoots) roots.AddRoot(static_cast<KORIPLMComponent*>(distiller.get()));
      record.ResultId = distiller->Id();
    }
    KORPLMKeepRecord(s.Records.Generations, record);
    return hr;
  }

 private:
  static HRESULT Record(std::string call) {
    KORPLMKeepRecord(KORPLMState().Records.GeneratorCalls, std::move(call));
    return S_OK;
  }
};

template <class Interface, class Concrete>
HRESULT Create(Factory factory, Interface*& out) {
  out = nullptr;
  if (FactoryFails(factory)) return E_FAIL;
  out = new Concrete;
  return out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT KORCreateDstSimplificationServices(KORIDstSimplificationServices*& services) {
  return Create<KORIDstSimplificationServices, SimplificationServices>(Factory::Simplification, services);
}

HRESULT KORCreateDstAdvSimplificationServices(KORIDstAdvSimplificationServices*& services) {
  return Create<KORIDstAdvSimplificationServices, AdvSimplificationServices>(Factory::AdvSimplification, services);
}

HRESULT KORCreateDstAbstractionGenerator(KORIDstAbstractionGenerator*& generator) {
  return Create<KORIDstAbstractionGenerator, AbstractionGenerator>(Factory::Generator, generator);
}
