#include "HostJsonOracle.h"

#include <utility>
#include <vector>

namespace {

constexpr std::size_t maxDepth = 512;

// Depth of the value tree (a scalar is 0, "[]" is 1), walked without recursion.
std::size_t DepthOf(const nlohmann::json& root) {
  std::size_t deepest = 0;
  std::vector<std::pair<const nlohmann::json*, std::size_t>> stack{{&root, 0}};
  while (!stack.empty()) {
    const auto [value, depth] = stack.back();
    stack.pop_back();
    if (!value->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& child : *value) stack.emplace_back(&child, depth + 1);
  }
  return deepest;
}

}  // namespace

std::optional<nlohmann::json> ParseAsHostReaderShould(const std::string& text) {
  // The reference parser stops at a zero byte; JSON has no raw zero byte anywhere.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || DepthOf(value) > maxDepth) return std::nullopt;
  return value;
}

const nlohmann::json* MemberOf(const nlohmann::json* object, const char* key) {
  if (!object || !object->is_object()) return nullptr;
  const auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}
