// Simplification services: the abstraction generator makes a distiller reference carrying the
// component's whole mesh; the ratio step decimates that mesh.
#include <LUMPublishCommon/platform/KORIDstAbstractionGenerator.h>
#include <LUMPublishCommon/platform/KORIDstAdvSimplificationServices.h>
#include <LUMPublishCommon/platform/KORIDstSimplificationServices.h>
#include <LUMPublishCommon/platform/KOROmbLifeCycleRootsBag.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <meshoptimizer.h>
#include <numeric>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "host/plm/KORPLMHostState.h"
#include "host/system/KORParallelFor.h"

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

// Welds vertices of equal position so that parts made of separate faces are closed for the
// simplifier, and drops vertices no triangle uses.
KORPLMMesh Welded(const KORPLMMesh& mesh) {
  std::vector<unsigned int> remap(mesh.VertexCount());
  const std::size_t unique =
      meshopt_generateVertexRemap(remap.data(), mesh.Indices.data(), mesh.Indices.size(), mesh.Positions.data(),
                                  mesh.VertexCount(), sizeof(float) * 3);
  KORPLMMesh out;
  out.Positions.resize(unique * 3);
  out.Indices.resize(mesh.Indices.size());
  meshopt_remapIndexBuffer(out.Indices.data(), mesh.Indices.data(), mesh.Indices.size(), remap.data());
  meshopt_remapVertexBuffer(out.Positions.data(), mesh.Positions.data(), mesh.VertexCount(), sizeof(float) * 3,
                            remap.data());
  return out;
}

KORPLMMesh Compacted(const KORPLMMesh& mesh, std::vector<std::uint32_t> indices) {
  KORPLMMesh out;
  std::vector<unsigned int> remap(mesh.VertexCount());
  const std::size_t used = meshopt_optimizeVertexFetchRemap(remap.data(), indices.data(), indices.size(), mesh.VertexCount());
  out.Positions.resize(used * 3);
  out.Indices.resize(indices.size());
  meshopt_remapIndexBuffer(out.Indices.data(), indices.data(), indices.size(), remap.data());
  meshopt_remapVertexBuffer(out.Positions.data(), mesh.Positions.data(), mesh.VertexCount(), sizeof(float) * 3,
                            remap.data());
  return out;
}

KORPLMMesh Decimated(const KORPLMMesh& source, double ratio, bool lockBorders) {
  const KORPLMMesh mesh = Welded(source);
  const std::size_t target = static_cast<std::size_t>(static_cast<double>(mesh.TriangleCount()) * ratio) * 3;
  std::vector<std::uint32_t> indices(mesh.Indices.size());
  // The error bound is relative to the mesh extent; 1 lets the ratio alone decide.
  std::size_t count = meshopt_simplify(indices.data(), mesh.Indices.data(), mesh.Indices.size(), mesh.Positions.data(),
                                       mesh.VertexCount(), sizeof(float) * 3, target, 1.0f,
                                       lockBorders ? static_cast<unsigned>(meshopt_SimplifyLockBorder) : 0u, nullptr);
  // Topology can stop the edge collapses early; without locked borders fall back to clustering.
  if (!lockBorders && count > target + target / 20)
    count = meshopt_simplifySloppy(indices.data(), mesh.Indices.data(), mesh.Indices.size(), mesh.Positions.data(),
                                   mesh.VertexCount(), sizeof(float) * 3, target, 1.0f, nullptr);
  indices.resize(count);
  return Compacted(mesh, std::move(indices));
}

// The simplifier's working memory for a part is about six times the part's own size, so as many
// threads run as keep the parts in work at once to about a sixth of the model's triangles: the
// peak stays near the model's own size whatever the number of cores (a model of few large parts
// gets fewer threads).
unsigned ThreadsWithinMemory(const std::vector<const KORPLMMesh*>& meshes) {
  std::size_t total = 0, largest = 1;
  for (const KORPLMMesh* mesh : meshes) {
    total += mesh->TriangleCount();
    largest = std::max(largest, mesh->TriangleCount());
  }
  const std::size_t fit = std::max<std::size_t>(1, total / 6 / largest);
  return static_cast<unsigned>(std::min<std::size_t>(KORPLMWorkerThreads(), fit));
}

// Decimates each distinct mesh of the placed meshes once, the largest first, on the worker
// threads; the pieces that share a mesh share its decimated copy. Each result depends only on its
// own mesh, so the outcome is the same whatever the number of threads. False when memory ran out.
bool DecimatePieces(KORPLMPlacedMeshes& placed, double ratio, bool lockBorders) {
  std::map<const KORPLMMesh*, std::size_t> slotOf;
  std::vector<const KORPLMMesh*> meshes;
  for (const KORPLMPlacedMesh& piece : placed.Pieces)
    if (slotOf.emplace(piece.Mesh.get(), meshes.size()).second) meshes.push_back(piece.Mesh.get());
  std::vector<std::size_t> order(meshes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return meshes[a]->TriangleCount() > meshes[b]->TriangleCount();
  });
  std::vector<std::shared_ptr<const KORPLMMesh>> decimated(meshes.size());
  std::atomic<bool> failed{false};
  KORParallelFor(order.size(), ThreadsWithinMemory(meshes), [&](std::size_t job) {
    const std::size_t slot = order[job];
    try {
      if (!failed) decimated[slot] = std::make_shared<const KORPLMMesh>(Decimated(*meshes[slot], ratio, lockBorders));
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  });
#if defined(__GLIBC__)
  // The worker threads' heaps keep what the simplifier freed; give it back before the upload
  // buffer is made, or the share's peak holds both.
  malloc_trim(0);
#endif
  if (failed) return false;
  for (KORPLMPlacedMesh& piece : placed.Pieces) piece.Mesh = decimated[slotOf[piece.Mesh.get()]];
  return true;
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
      if (!DecimatePieces(placed, ratio, keepBorders != 0)) {
        hr = E_OUTOFMEMORY;
      } else {
        distiller->SetPlaced(std::make_shared<const KORPLMPlacedMeshes>(std::move(placed)));
        step.TrianglesAfter = distiller->TriangleCount();
      }
    }
    s.Records.RatioSteps.push_back(step);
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
    s.Records.Generations.push_back(record);
    return hr;
  }

 private:
  static HRESULT Record(std::string call) {
    KORPLMState().Records.GeneratorCalls.push_back(std::move(call));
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
