// The module shows the host only its exported names: the creators, the factory and the marker
// under their plain names, the classes other modules build on or call, and the exported data.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

namespace {

// Demangled names of the module's defined dynamic symbols, as nm -D shows them.
std::vector<std::string> VisibleSymbols() {
  std::vector<std::string> names;
  // MODULE_FILE is a string literal joined to the command at compile time; the single quotes keep
  // the shell from splitting a path with spaces.
  std::FILE* nm = popen("nm -D --defined-only -C '" MODULE_FILE "'", "r");
  if (!nm) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, nm)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // "<address> <type> <name>"
    const size_t first = text.find(' ');
    // A line without a first space carries npos through and is dropped. In "0000000000001139 T
    // A::f(int, int)" the spaces are at 16 and 18, so the name starts at 19 and keeps its own
    // spaces.
    const size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
    if (second != std::string::npos) names.push_back(text.substr(second + 1));
  }
  pclose(nm);
  return names;
}

const std::vector<std::string> kExportedClasses = {"KORLUMQoLoServices", "KORILUMQoLoServicesCB",
                                                   "KORLUMQoLoServicesCBAdaptor", "KORLUMPublishServices",
                                                   "KORLUMPublishCmd"};
// Matched whole, so a function exported with C++ linkage does not pass: it demangles with its
// parameter list.
const std::set<std::string> kPlainNames = {
    "CreateBOAKORICAfrMenuEntryPointKORLUMPublishMenuEntryPoints",
    "CreateBOAKORICAfrMenuEntryPointKORLUMShareToCommunityMenuEntryPoints",
    "CreateTIEKORICAfrComponentControllerKORLUMShareToCommunityController",
    "fctCreateKORLUMShareToCommunityCmd",
    "LUMPublishCommonModuleMarker",
    "LUMPublishCommonVersion",
    "KORLUMQoloTrace",
    "IID_KORILUMQoLoServicesCB"};

// Members match on "Class::" at the start of the name; the typeinfo, vtable and VTT names must
// match to the end. So "vtable for KORLUMQoLoServicesCB" is not accepted through the entry
// KORLUMQoLoServices, only through its own.
bool OfAnExportedClass(const std::string& name) {
  for (const std::string& c : kExportedClasses)
    for (const std::string& prefix : {c + "::", "typeinfo for " + c, "typeinfo name for " + c, "vtable for " + c,
                                      "VTT for " + c})
      if (name.rfind(prefix, 0) == 0 && (prefix.back() == ':' || name.size() == prefix.size())) return true;
  return false;
}

TEST(ExportedSymbols, OnlyTheExportedNamesAreVisible) {
  const std::vector<std::string> symbols = VisibleSymbols();
  ASSERT_FALSE(symbols.empty()) << "nm -D gave nothing for " MODULE_FILE;
  std::vector<std::string> unexpected;
  std::set<std::string> plainFound;
  for (const std::string& s : symbols) {
    if (kPlainNames.count(s)) plainFound.insert(s);
    else if (!OfAnExportedClass(s)) unexpected.push_back(s);
  }
  EXPECT_THAT(unexpected, testing::IsEmpty());
  // Comparing the whole sets also catches a plain name that is no longer exported.
  EXPECT_EQ(plainFound, kPlainNames);
  // The check for unexpected names would still pass if a class were hidden altogether, so some
  // members must be present.
  for (const char* member : {"KORILUMQoLoServicesCB::meta_object", "KORLUMQoLoServices::Get()",
                             "KORLUMPublishServices::GetQoLoURL()", "vtable for KORLUMPublishCmd"})
    EXPECT_THAT(symbols, testing::Contains(testing::StartsWith(member)));
}

}  // namespace
