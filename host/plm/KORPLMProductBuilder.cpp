#include "host/plm/KORPLMProductBuilder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

#include "host/plm/KORPLMDatabase.h"

namespace {

// Limits that keep a hostile file from exhausting memory, far above any real assembly's figures.
constexpr std::size_t MaxOccurrences = 2'000'000;
constexpr std::size_t MaxDepth = 256;                         // levels of instances below a root
constexpr std::uint64_t MaxOccurrenceIdBytes = 500'000'000;  // the occurrences' identifiers together

// Sums of the occurrence tree stop growing at a ceiling far above the caps, so they cannot wrap.
constexpr std::uint64_t SumCeiling = 1ull << 40;
std::uint64_t Add(std::uint64_t a, std::uint64_t b) { return std::min(a + b, SumCeiling); }  // both <= ceiling
std::uint64_t Multiply(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > SumCeiling / a) return SumCeiling;
  return std::min(a * b, SumCeiling);
}

// A use of a reference by an instance of another, for the structure check.
struct Use {
  std::size_t Target;
  std::uint64_t IdBytes;  // length of the instance's identifier
};

// Cycles, depth and the size of the occurrence tree, found without recursion and before any
// occurrence is made: a hostile chain or lattice of references is refused in time and memory
// linear in the file. Answers the refusal, or nothing.
std::optional<std::string> CheckStructure(const std::vector<std::string>& ids, const std::vector<std::vector<Use>>& uses) {
  const std::size_t n = ids.size();
  enum : unsigned char { Unseen, OnPath, Done };
  std::vector<unsigned char> state(n, Unseen);
  std::vector<std::size_t> depth(n, 0);
  std::vector<std::uint64_t> below(n, 0), bytesBelow(n, 0);  // occurrences and identifier bytes
  std::vector<bool> used(n, false);
  for (const auto& list : uses)
    for (const Use& use : list) used[use.Target] = true;
  struct Frame {
    std::size_t Node, Next;
  };
  std::vector<Frame> stack;
  for (std::size_t start = 0; start < n; ++start) {
    if (state[start] != Unseen) continue;
    stack.push_back({start, 0});
    state[start] = OnPath;
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.Next < uses[top.Node].size()) {
        const std::size_t child = uses[top.Node][top.Next++].Target;
        if (state[child] == OnPath) {
          // A long cycle is named by its first references and its length.
          std::string cycle;
          auto from = std::find_if(stack.begin(), stack.end(), [&](const Frame& f) { return f.Node == child; });
          const auto length = static_cast<std::size_t>(stack.end() - from);
          for (std::size_t shown = 0; from != stack.end() && shown < 20; ++from, ++shown) cycle += ids[from->Node] + " -> ";
          if (length > 20) cycle += "... (" + std::to_string(length) + " references) -> ";
          return "references: reference cycle: " + cycle + ids[child];
        }
        if (state[child] == Unseen) {
          state[child] = OnPath;
          stack.push_back({child, 0});
        }
        continue;
      }
      // Every use below is known: sum them, saturating just above the caps.
      const std::size_t node = top.Node;
      for (const Use& use : uses[node]) {
        depth[node] = std::max(depth[node], depth[use.Target] + 1);
        const std::uint64_t places = Add(1, below[use.Target]);
        below[node] = Add(below[node], places);
        bytesBelow[node] = Add(bytesBelow[node], Add(Multiply(use.IdBytes + 1, places), bytesBelow[use.Target]));
      }
      if (depth[node] > MaxDepth)
        return "references: reference '" + ids[node] + "' has more than " + std::to_string(MaxDepth) +
               " levels of instances below it; a product tree is at most " + std::to_string(MaxDepth) + " levels deep";
      state[node] = Done;
      stack.pop_back();
    }
  }
  std::uint64_t occurrences = 0, bytes = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (!used[i]) {
      occurrences = Add(occurrences, below[i]);
      bytes = Add(bytes, Add(Multiply(ids[i].size(), below[i]), bytesBelow[i]));
    }
  if (occurrences > MaxOccurrences)
    return "references: the product tree has too many occurrences (more than " + std::to_string(MaxOccurrences) + ")";
  if (bytes > MaxOccurrenceIdBytes)
    return "references: the occurrence identifiers of the product tree are too long together (more than " +
           std::to_string(MaxOccurrenceIdBytes / 1'000'000) + " MB)";
  return std::nullopt;
}

// Occurrences: every place of a part in the tree of a root reference. Recursion as deep as the
// tree, which CheckStructure has bounded.
void AddOccurrences(KORPLMDatabase& db, KORPLMReferenceObject& reference, const std::string& prefix) {
  for (KORPLMInstanceObject* instance : reference.Instances()) {
    const std::string id = prefix + "/" + instance->Id();
    KORSmartPtr<KORPLMOccurrenceObject> occurrence;
    occurrence.adopt(new KORPLMOccurrenceObject(id, instance->Name(), KORPLMBuiltinTypes::Occurrence,
                                                instance->ResolveReference()));
    occurrence->Attributes() = instance->Attributes();
    db.Store(occurrence.get());
    AddOccurrences(db, *instance->ResolveReference(), id);
  }
}

}  // namespace

bool KORPLMBuildStructure(const KORPLMProductDraft& draft, KORPLMDatabase& db, std::string& message) {
  const std::size_t n = draft.References.size();
  std::vector<std::string> ids;
  ids.reserve(n);
  for (const KORPLMDraftReference& reference : draft.References) ids.push_back(reference.Id);
  std::vector<std::vector<Use>> uses(n);
  for (const KORPLMDraftInstance& instance : draft.Instances) {
    if (instance.Parent >= n || instance.Reference >= n) {
      message = "references: instance '" + instance.Id + "' names no reference of this file";
      return false;
    }
    uses[instance.Parent].push_back({instance.Reference, instance.Id.size()});
  }
  if (const auto refusal = CheckStructure(ids, uses)) {
    message = *refusal;
    return false;
  }

  std::vector<KORSmartPtr<KORPLMReferenceObject>> references(n);  // released at the end, the database holds its own
  for (std::size_t i = 0; i < n; ++i) {
    const KORPLMDraftReference& spec = draft.References[i];
    references[i].adopt(new KORPLMReferenceObject(spec.Id, spec.Name, spec.Type));
    references[i]->Attributes() = spec.Attributes;
    if (spec.Mesh) references[i]->SetMesh(spec.Mesh);
  }
  std::vector<bool> instantiated(n, false);
  for (const KORPLMDraftInstance& spec : draft.Instances) {
    KORSmartPtr<KORPLMInstanceObject> instance;
    instance.adopt(new KORPLMInstanceObject(spec.Id, spec.Name, spec.Type, references[spec.Reference].get(),
                                            spec.Placement));
    instance->Attributes() = spec.Attributes;
    references[spec.Parent]->AddInstance(instance.get());
    db.Store(instance.get());
    instantiated[spec.Reference] = true;
  }
  for (const auto& reference : references) db.Store(reference.get());
  for (std::size_t i = 0; i < n; ++i)
    if (!instantiated[i]) AddOccurrences(db, *references[i], references[i]->Id());
  return true;
}
