#include "tests/support/ChildEnvironment.h"

#include <cstring>

extern char** environ;

std::vector<std::string> ChildEnvironment(const ChildEnvChanges& changes) {
  // A child that runs this test program again runs the one test it is named, not its shard's share.
  ChildEnvChanges all = changes;
  for (const char* sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
    all.try_emplace(sharding, std::nullopt);
  std::vector<std::string> entries;
  for (char** e = environ; e && *e; ++e) {
    const char* equals = std::strchr(*e, '=');
    const std::string name = equals ? std::string(*e, static_cast<std::size_t>(equals - *e)) : std::string(*e);
    if (!all.count(name)) entries.emplace_back(*e);
  }
  for (const auto& [name, value] : all)
    if (value) entries.push_back(name + "=" + *value);
  return entries;
}

std::vector<char*> ExecPointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}
