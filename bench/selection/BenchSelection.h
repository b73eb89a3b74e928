#pragma once
#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORPathElement.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "host/plm/KORPLMSession.h"

// A root product with `count` instances of one part, each selected through its occurrence into
// `cso` (a new set when none is given).
struct BenchSelection {
  explicit BenchSelection(int count, KORCSO* into = nullptr) {
    std::string json = R"({"types": [{"name": "Part", "base": "NRXReference"}], "references": [)"
                       R"({"id": "part", "type": "Part"}, {"id": "root", "type": "Part", "instances": [)";
    for (int i = 0; i < count; ++i)
      json += (i ? "," : "") + std::string(R"({"id": "i)") + std::to_string(i) + R"(", "reference": "part"})";
    json += "]}]}";
    std::string message;
    if (KORPLMSession::OpenText(json, ".", message) < 0) std::fprintf(stderr, "%s\n", message.c_str());
    cso = into ? into : new KORCSO;
    if (into) into->AddRef();
    for (int i = 0; i < count; ++i) {
      KORListValKORBaseUnknown_var objects;
      objects.Append(KORBaseUnknown_var(KORPLMSession::Find("root")));
      objects.Append(KORBaseUnknown_var(KORPLMSession::Find("root/i" + std::to_string(i))));
      auto* path = new KORPathElement(objects);
      cso->AddElement(path);
      path->Release();
    }
  }
  ~BenchSelection() {
    cso->Empty();
    cso->Release();
    KORPLMSession::Close();
  }
  BenchSelection(const BenchSelection&) = delete;
  BenchSelection& operator=(const BenchSelection&) = delete;

  // The walk and the path search alone: what any use of the selection costs at least.
  void BareWalk(KORListPtrKORIPLMComponent& list) const {
    cso->InitElementList();
    while (KORPathElement* element = cso->NextElement()) {
      KORBaseUnknown* found = element->FindInPath(KORIPLMComponent::ClassId());
      if (!found) continue;
      KORIPLMComponent_var component(found);
      list.Append(component.detach());
      found->Release();
    }
  }

  // One bare walk, its components released again; answers how many it found.
  std::size_t Walk() const {
    KORListPtrKORIPLMComponent list;
    BareWalk(list);
    const std::size_t found = static_cast<std::size_t>(list.Size());
    KORReleaseAll(list);
    return found;
  }

  KORCSO* cso;
};

// The bare walk of a selection of state.range(0) occurrences: the line the other measurements of
// a selection are compared with.
inline void BareWalk(benchmark::State& state) {
  const BenchSelection selection(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(selection.Walk());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
