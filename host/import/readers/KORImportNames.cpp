#include "host/import/readers/KORImportNames.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Length of the UTF-8 sequence at `s` (of `left` bytes), or 0 when it is not a valid one.
std::size_t Utf8Length(const unsigned char* s, std::size_t left) {
  const unsigned char c = s[0];
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || n > left) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((s[i] & 0xC0) != 0x80) return 0;
  if (n == 2 && c < 0xC2) return 0;                                  // overlong
  if (n == 3 && c == 0xE0 && s[1] < 0xA0) return 0;                  // overlong
  if (n == 3 && c == 0xED && s[1] >= 0xA0) return 0;                 // a surrogate
  if (n == 4 && ((c == 0xF0 && s[1] < 0x90) || c > 0xF4 || (c == 0xF4 && s[1] >= 0x90))) return 0;
  return n;
}

// No name, only the number a reader puts where the file has no name (the STEP reader gives a
// nameless occurrence its identifier, "7"; 3MF objects are numbered), or the label the CAD
// kernel's writers give a nameless node ("=>[0:1:1:5]").
bool IsBlank(const std::string& name) {
  return name.find_first_not_of(" \t") == std::string::npos || name.find_first_not_of("0123456789") == std::string::npos ||
         name.starts_with("=>[");
}

}  // namespace

std::string KORImportCleanName(const std::string& name) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(name.data());
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = Utf8Length(s + i, name.size() - i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else if (n == 1 && (s[i] < 0x20 || s[i] == 0x7F)) {
      out += ' ';
      ++i;
    } else {
      out.append(name, i, n);
      i += n;
    }
  }
  const std::size_t first = out.find_first_not_of(' '), last = out.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

void KORImportNameUnnamed(KORPLMProductDraft& draft, const std::string& fileName) {
  std::vector<bool> used(draft.References.size(), false);
  for (const KORPLMDraftInstance& instance : draft.Instances) used[instance.Reference] = true;
  std::size_t roots = 0;
  for (bool u : used) roots += !u;
  for (std::size_t i = 0; i < draft.References.size(); ++i) {
    std::string& name = draft.References[i].Name;
    name = KORImportCleanName(name);
    if (!IsBlank(name)) continue;
    name = (!used[i] && roots == 1) ? fileName : fileName + " part " + std::to_string(i + 1);
  }
  std::map<std::size_t, int> counts;
  for (KORPLMDraftInstance& instance : draft.Instances) {
    const int number = ++counts[instance.Reference];
    instance.Name = KORImportCleanName(instance.Name);
    if (IsBlank(instance.Name)) instance.Name = draft.References[instance.Reference].Name + "." + std::to_string(number);
  }
}

void KORImportDropWrappers(KORPLMProductDraft& draft) {
  const std::size_t n = draft.References.size();
  std::vector<int> count(n, 0);
  std::vector<std::size_t> only(n, 0);
  for (std::size_t i = 0; i < draft.Instances.size(); ++i) {
    ++count[draft.Instances[i].Parent];
    only[draft.Instances[i].Parent] = i;
  }
  const KORPLMPlacement unmoved;
  auto wrapper = [&](std::size_t r) {
    if (count[r] != 1 || draft.References[r].Mesh) return false;
    const KORPLMPlacement& p = draft.Instances[only[r]].Placement;
    return !p.Rotated && !p.Scaled() && p.Translation == unmoved.Translation;
  };
  // What each reference stands for once its wrappers are gone (a chain ends: the structure has no
  // cycles, and each step goes one level down).
  std::vector<std::size_t> target(n);
  for (std::size_t r = 0; r < n; ++r) {
    std::size_t t = r;
    for (std::size_t steps = 0; wrapper(t) && steps < n; ++steps) t = draft.Instances[only[t]].Reference;
    target[r] = t;
  }
  KORPLMProductDraft kept;
  std::vector<std::size_t> position(n, n);
  std::vector<bool> used(n, false);
  for (const KORPLMDraftInstance& instance : draft.Instances)
    if (!wrapper(instance.Parent)) used[target[instance.Reference]] = true;
  for (std::size_t r = 0; r < n; ++r) {
    const bool root = std::none_of(draft.Instances.begin(), draft.Instances.end(),
                                   [&](const KORPLMDraftInstance& i) { return i.Reference == r; });
    if (root) used[target[r]] = true;
  }
  for (std::size_t r = 0; r < n; ++r)
    if (used[r] && !wrapper(r)) {
      position[r] = kept.References.size();
      kept.References.push_back(std::move(draft.References[r]));
    }
  for (KORPLMDraftInstance& instance : draft.Instances) {
    if (position[instance.Parent] == n) continue;
    instance.Parent = position[instance.Parent];
    instance.Reference = position[target[instance.Reference]];
    kept.Instances.push_back(std::move(instance));
  }
  draft = std::move(kept);
}
