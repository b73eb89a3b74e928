#pragma once
#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORPathElement.h>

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

  KORCSO* cso;
};
