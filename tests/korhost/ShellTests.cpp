// korhost in a person's shell: the completion scripts load in bash, zsh and fish and complete
// what a person types, and the help, the manual and the completion, all written from one table,
// list the same options for every command.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gmock/gmock.h>

#include "tests/korhost/KorhostProcess.h"
#include "tests/support/TempDir.h"

using testing::HasSubstr;

namespace {

const std::string kProgram = KORHOST_PROGRAM;
const std::string kBicycle = std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json";

// A script run by sh, with korhost's folder first on the PATH.
KorhostRun Shell(const std::string& script, KorhostEnv env = {}) {
  const char* path = std::getenv("PATH");
  env.emplace("PATH", std::filesystem::path(kProgram).parent_path().string() + ":" + (path ? path : "/usr/bin:/bin"));
  env.emplace("HOME", std::nullopt);
  return RunProgram({"/bin/sh", "-c", script}, env);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What bash's completion offers for the words (the last one is being completed).
std::vector<std::string> BashOffers(const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& word : words) array += " '" + word + "'";
  const KorhostRun run = Shell("bash --norc --noprofile -c 'source <(korhost completion bash)\n"
                               "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _korhost\n"
                               "printf \"%s\\n\" \"${COMPREPLY[@]}\"' bash" + array);
  EXPECT_EQ(run.err, "");
  return Lines(run.out);
}

// The commands korhost lists.
std::vector<std::string> Commands() {
  std::vector<std::string> commands;
  const KorhostRun overview = RunKorhost({}, {});
  bool in = false;
  for (const std::string& line : Lines(overview.out)) {
    if (line == "Commands:") in = true;
    else if (line.empty()) in = false;
    else if (in) commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return commands;
}

// Option names at the start of help or manual lines: "  -q,--quiet   ...", "       -q, --quiet".
std::set<std::string> OptionsIn(const std::string& text, const std::regex& line) {
  std::set<std::string> names;
  for (const std::string& l : Lines(text)) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    std::istringstream list(m[1].str());
    for (std::string name; std::getline(list, name, ',');) {
      name.erase(0, name.find_first_not_of(' '));
      if (!name.empty()) names.insert(name);
    }
  }
  return names;
}

TEST(KorhostShell, EachCompletionScriptLoadsInItsShell) {
  const TempDir dir;
  const KorhostRun bash = Shell("bash --norc --noprofile -c 'source <(korhost completion bash) && complete -p korhost'");
  EXPECT_EQ(bash.exitStatus, 0);
  EXPECT_EQ(bash.out, "complete -F _korhost korhost\n");
  EXPECT_EQ(bash.err, "");

  const KorhostRun zsh = Shell("zsh -f -c 'autoload -Uz compinit && compinit -u -d \"$1\" && "
                               "source <(korhost completion zsh) && print -r -- $_comps[korhost]' zsh " +
                               dir.str() + "/zcompdump");
  EXPECT_EQ(zsh.exitStatus, 0);
  EXPECT_EQ(zsh.out, "_korhost\n");
  EXPECT_EQ(zsh.err, "");

  const KorhostRun fish = Shell("fish --no-config -c 'korhost completion fish | source; and complete -C \"korhost sh\"'");
  EXPECT_EQ(fish.exitStatus, 0);
  EXPECT_THAT(fish.out, testing::StartsWith("share\tshare the selected model or document"));
  EXPECT_EQ(fish.err, "");

  const KorhostRun other = RunKorhost({"completion", "tcsh"}, {});
  EXPECT_EQ(other.exitStatus, 2);
  EXPECT_THAT(other.err, HasSubstr("tcsh not in {bash,zsh,fish}"));
}

TEST(KorhostShell, BashCompletesCommandsOptionsValuesAndObjectNames) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> offered;
  };
  const std::vector<Case> cases = {
      {{"korhost", "sh"}, {"share"}},
      {{"korhost", "-q", "lo"}, {"login", "logout"}},
      {{"korhost", "share", "--sel"}, {"--select"}},
      {{"korhost", "login", "--st"}, {"--status"}},
      {{kProgram, "share", kBicycle, "--select", "Ci"}, {"City\\ bicycle"}},
      // After '=' too (bash splits the word there), and after an option that takes a value.
      {{kProgram, "share", kBicycle, "--title", "x", "--select", "=", "Own"}, {"Owner\\'s\\ manual"}},
      {{kProgram, "publish", "--json", kBicycle, "--select", "\"Front"}, {"Front wheel"}},
      {{"korhost", "completion", "f"}, {"fish"}},
      {{"korhost", "help", "env"}, {"environment"}},
      {{"korhost", "share", kBicycle.substr(0, kBicycle.size() - 7)}, {kBicycle.substr(0, kBicycle.size() - 5) + "-vault", kBicycle}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    std::vector<std::string> offered = BashOffers(c.words);
    std::sort(offered.begin(), offered.end());
    std::vector<std::string> expected = c.offered;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
  }
}

// Nothing here is listed by hand: the commands come from korhost, and each command's options
// from its help are compared with the manual's, bash's, zsh's and fish's.
TEST(KorhostShell, HelpManualAndCompletionListTheSameOptions) {
  const TempDir dir;
  const std::string page = dir.str() + "/korhost.1";
  ASSERT_EQ(Shell("korhost help --man > " + page).exitStatus, 0);
  const KorhostRun manual = Shell("MANWIDTH=200 man -l " + page);
  ASSERT_EQ(manual.exitStatus, 0) << manual.err;
  const std::string zsh = RunKorhost({"completion", "zsh"}, {}).out;
  const std::regex helpLine("^  (-[^ ]*)");
  const std::regex manLine("^ {7}((?:-[-a-z]+(?:, )?)+)");
  const std::regex zshOption("'(?:\\*?\\([^)]*\\))?\\*?(--?[a-z-]+)[=\\[]");

  const std::string globals = manual.out.substr(manual.out.find("\nGLOBAL OPTIONS\n"));
  const std::set<std::string> globalNames =
      OptionsIn(globals.substr(0, globals.find("\nENVIRONMENT\n")), manLine);
  ASSERT_TRUE(globalNames.count("--profile")) << globals;

  const std::vector<std::string> commands = Commands();
  ASSERT_GE(commands.size(), 10u);
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const std::set<std::string> help = OptionsIn(RunKorhost({command, "--help"}, {}).out, helpLine);
    ASSERT_TRUE(help.count("--server") && help.count("--help")) << "the help has no option list";

    // The manual: the command's own section, and the global options.
    const size_t start = manual.out.find("\n   korhost " + command + " ");
    ASSERT_NE(start, std::string::npos);
    const size_t end = std::min(manual.out.find("\n   korhost ", start + 1), manual.out.find("\nGLOBAL OPTIONS\n"));
    std::set<std::string> inManual = OptionsIn(manual.out.substr(start, end - start), manLine);
    inManual.insert(globalNames.begin(), globalNames.end());
    EXPECT_EQ(inManual, help);

    const std::vector<std::string> bash = BashOffers({"korhost", command, "-"});
    EXPECT_EQ(std::set<std::string>(bash.begin(), bash.end()), help);

    const KorhostRun fish = Shell("fish --no-config -c 'korhost completion fish | source; and complete -C \"korhost " +
                                  command + " -\"'");
    std::set<std::string> inFish;
    for (const std::string& line : Lines(fish.out)) inFish.insert(line.substr(0, line.find('\t')));
    EXPECT_EQ(inFish, help);

    const size_t block = zsh.find("\n        " + command + ")\n");
    ASSERT_NE(block, std::string::npos);
    const std::string blockText = zsh.substr(block, zsh.find(" ;;\n", block) - block);
    std::set<std::string> inZsh;
    for (auto it = std::sregex_iterator(blockText.begin(), blockText.end(), zshOption); it != std::sregex_iterator(); ++it)
      inZsh.insert((*it)[1].str());
    const size_t globalStart = zsh.find("  globals=(\n");
    const std::string globalText = zsh.substr(globalStart, zsh.find("\n  )\n", globalStart) - globalStart);
    for (auto it = std::sregex_iterator(globalText.begin(), globalText.end(), zshOption); it != std::sregex_iterator(); ++it)
      inZsh.insert((*it)[1].str());
    EXPECT_EQ(inZsh, help);
  }
}

TEST(KorhostShell, TheManualRendersWithoutWarningsAndIsTheOneBuilt) {
  const KorhostRun warnings = Shell("korhost help --man | MANWIDTH=80 man --warnings -l - 2>&1 >/dev/null");
  EXPECT_EQ(warnings.exitStatus, 0);
  EXPECT_EQ(warnings.out, "");
  EXPECT_EQ(warnings.err, "");
  const KorhostRun page = Shell("korhost help --man | MANWIDTH=80 man -l -");
  for (const char* section : {"\nSYNOPSIS\n", "\nCOMMANDS\n", "\n   korhost share PRODUCT_FILE --select NAME... [OPTIONS]\n",
                              "\nGLOBAL OPTIONS\n", "\nENVIRONMENT\n", "\nFILES\n", "\nEXIT STATUS\n"})
    EXPECT_THAT(page.out, HasSubstr(section));

  // The build writes the page that gets installed from the same korhost.
  std::ifstream built(KORHOST_MANUAL);
  const std::string builtText((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
  EXPECT_EQ(builtText, RunKorhost({"help", "--man"}, {}).out);
}

}  // namespace
