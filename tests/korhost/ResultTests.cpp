// What korhost reports: the objects of a product file, named and published shares checked on the
// server's item, dry runs that create nothing, and --json results a script parses.
#include <filesystem>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include "tests/korhost/KorhostFixture.h"

using testing::HasSubstr;

namespace {

const std::string kBicycle = std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json";

// Every line of standard output is one JSON object; nothing else is there.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> objects;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    // Each object must end with a newline. Text left over without one fails the test and ends the
    // loop, as there is no next line to go to.
    EXPECT_NE(end, std::string::npos) << "unterminated line in:\n" << out;
    if (end == std::string::npos) break;
    // With exceptions switched off, text that is no JSON gives a discarded value, which the next
    // check reports as not being an object. It is added to the list all the same, so the number of
    // results still matches the number of lines.
    const auto object = nlohmann::json::parse(out.substr(start, end - start), nullptr, false);
    EXPECT_TRUE(object.is_object()) << out.substr(start, end - start);
    objects.push_back(object);
    start = end + 1;
  }
  return objects;
}

class KorhostResultTest : public KorhostTest {
 public:
  KorhostRun Flow(std::vector<std::string> arguments, KorhostEnv changes = {}) {
    // A KORTemp given by the test wins, since emplace does not replace an entry.
    changes.emplace("KORTemp", dir().str());
    return Run(arguments, changes);
  }
};

TEST_F(KorhostResultTest, ObjectsListsNamesTypesSizesAndWhatTheCommandsTake) {
  const KorhostRun text = Run({"objects", kBicycle});
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  EXPECT_THAT(text.out, testing::StartsWith("NAME "));
  EXPECT_THAT(text.out, testing::ContainsRegex("\nCity bicycle +Bike Product +reference +yes +yes +15200 triangles\n"));
  EXPECT_THAT(text.out, testing::ContainsRegex("\nFrame stress analysis +Analysis +reference +- +- +\n"));
  EXPECT_THAT(text.out, testing::ContainsRegex("\nOwner's manual +Generic Document +document +yes +- +owners-manual.pdf 690 bytes\n"));
  // A document of two files is refused by the share command, so it is not offered here either.
  EXPECT_THAT(text.out, testing::ContainsRegex("\nFrame drawings +[A-Za-z ]+ +document +- +- +frame-drawing-front.pdf"));

  const KorhostRun json = Run({"objects", kBicycle, "--json"});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  const auto objects = JsonLines(json.out);
  ASSERT_FALSE(objects.empty());
  const auto find = [&](const std::string& name) {
    for (const auto& o : objects)
      if (o["name"] == name) return o;
    return nlohmann::json();
  };
  EXPECT_EQ(find("City bicycle")["id"], "prd-bicycle");
  EXPECT_EQ(find("City bicycle")["triangles"], 15200);
  EXPECT_EQ(find("City bicycle")["share"], true);
  EXPECT_EQ(find("Frame stress analysis")["share"], false);
  EXPECT_EQ(find("Owner's manual")["publish"], false);
  EXPECT_EQ(find("Owner's manual")["files"][0]["bytes"], 690);

  // Without the servers the module offers nothing, and korhost says it cannot tell.
  const KorhostRun unknown = Run({"objects", kBicycle, "--json"}, {{"TQOLOER_URL", std::nullopt}});
  ASSERT_EQ(unknown.exitStatus, 0) << unknown.err;
  EXPECT_TRUE(JsonLines(unknown.out).front()["share"].is_null());
}

// A STEP assembly as a person opens it: the table, the tree of its instances, the importer's note.
TEST_F(KorhostResultTest, ObjectsOfAStepAssemblyShowItsTree) {
  const std::string step = std::string(LUM_SOURCE_DIR) + "/resources/models/bracket.step";
  const KorhostRun text = Run({"objects", step});
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  EXPECT_THAT(text.out, testing::ContainsRegex("\nHinged bracket +Product +reference +yes +yes +[0-9]+ triangles\n"));
  EXPECT_THAT(text.out, testing::HasSubstr("\nTREE (STEP AP214; lengths in millimetres)\nHinged bracket "));
  EXPECT_THAT(text.out, testing::ContainsRegex("\n  Bolt\\.3 -> Bolt M8\xC3\x97" "30 +[0-9]+ triangles\n"));
  EXPECT_THAT(text.out, testing::ContainsRegex("\n  Right hinge -> Hinge +[0-9]+ triangles\n    Hinge block\\.1 -> Hinge block +"));
  EXPECT_THAT(text.err, testing::ContainsRegex("read bracket\\.step \\(STEP AP214\\) in [0-9.]+ s: 7 references, 10 "
                                               "instances, meshed at 0\\.1 mm; lengths in millimetres"));
  // A finer tolerance, more triangles.
  const auto rootTriangles = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> arguments{"objects", step, "--json"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const KorhostRun run = Run(arguments);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    for (const auto& o : JsonLines(run.out))
      if (o.value("tree_depth", -1) == 0) return o["triangles"].get<long long>();
    return -1LL;
  };
  EXPECT_GT(rootTriangles({"--tolerance", "0.01"}), rootTriangles({}) + 500);
}

// An import that takes more than a second shows how far it has come: a line for each phase in a
// log, a bar redrawn in place on a terminal, taken away before what follows.
TEST_F(KorhostResultTest, ALongImportShowsItsPhases) {
  const std::string importer = dir().write(
      "importer.sh", "#!/bin/sh\nfor i in 1 2 3 4 5 6; do echo \"read 0.$i 1$i\" >&3; sleep 0.2; done\n"
                     "echo 'translate 0.5000 200' >&3; sleep 1.2\n"
                     "echo 'korimport: error: it went on for a while' >&2; exit 1\n");
  std::filesystem::permissions(importer, std::filesystem::perms::owner_all);
  const std::string step = std::string(LUM_SOURCE_DIR) + "/resources/models/bracket.step";
  const KorhostRun logged = Run({"objects", step}, {{"KOR_IMPORTER", importer}});
  EXPECT_EQ(logged.exitStatus, 1);
  EXPECT_THAT(logged.err, testing::ContainsRegex("\nkorhost: reading bracket\\.step: reading the file, [0-9]+% \\(1[0-9] bytes of 146 kB\\), "
                                                 "[0-9.]+ s\n"));
  EXPECT_THAT(logged.err, testing::ContainsRegex("\nkorhost: reading bracket\\.step: translating its entities into "
                                                 "shapes, 50%, [0-9.]+ s\n"));
  EXPECT_THAT(logged.err, HasSubstr("\nkorhost: error: cannot open " + step + ": it went on for a while\n"));
  EXPECT_EQ(logged.err.find('\r'), std::string::npos) << logged.err;

  const KorhostRun shown = Run({"objects", step}, {{"KOR_IMPORTER", importer}}, {}, true);
  EXPECT_THAT(shown.err, testing::ContainsRegex("\rkorhost: reading bracket\\.step: \\[#+\\.+\\] translating its "
                                                "entities into shapes, 50%, [0-9.]+ s\x1b\\[K"));
  EXPECT_THAT(shown.err, HasSubstr("\r\x1b[Kkorhost: error: cannot open "));

  const KorhostRun quiet = Run({"objects", step, "-q"}, {{"KOR_IMPORTER", importer}});
  EXPECT_EQ(quiet.err.find("reading bracket.step"), std::string::npos) << quiet.err;
}

// Follows one named and published share from both sides: the item as the server holds it, then the
// JSON result, whose id, address and size must agree with that item.
TEST_F(KorhostResultTest, ShareWithTitleAndPublishNamesTheItemOnTheServerInJson) {
  const KorhostRun run = Flow({"share", kBicycle, "--select", "City bicycle", "--community", "1002", "--content-type",
                               "3d_model", "--title", "City bicycle, blue", "--description", "for the fair", "--publish",
                               "--json"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].title, "City bicycle, blue");
  EXPECT_EQ(media[0].description, "for the fair");
  EXPECT_TRUE(media[0].published);
  const auto results = JsonLines(run.out);
  ASSERT_EQ(results.size(), 1u);
  const auto& r = results[0];
  EXPECT_EQ(r["media_id"], media[0].id);
  EXPECT_EQ(r["address"], server().communityUrl() + "media/" + media[0].id);
  EXPECT_EQ(r["community"], "1002");
  EXPECT_EQ(r["content_type"], "3d_model");
  EXPECT_EQ(r["title"], "City bicycle, blue");
  EXPECT_EQ(r["description"], "for the fair");
  EXPECT_EQ(r["published"], true);
  EXPECT_EQ(r["bytes"], media[0].size);
  // Only the end is compared, as the folder in front of it differs from run to run.
  EXPECT_THAT(r["file"].get<std::string>(), testing::EndsWith("Product.kvmd"));
  // The durations vary, so it is enough that each phase is there as a number.
  for (const char* phase : {"page_s", "upload_s", "edit_s", "total_s"}) EXPECT_TRUE(r["phases"][phase].is_number()) << phase;
  // The quiet default: what a person follows, not the host's internals.
  EXPECT_THAT(run.err, HasSubstr("korhost: share page ready at "));
  EXPECT_THAT(run.err, HasSubstr("korhost: signed in to "));
  EXPECT_THAT(run.err, HasSubstr("korhost: media " + media[0].id + " named \"City bicycle, blue\" and published\n"));
  // The run has no -v; "menu Publish" is among the lines that the flow tests expect with it.
  for (const char* internal : {"busy cursor", "menu Publish", "request "}) EXPECT_THAT(run.err, testing::Not(HasSubstr(internal)));
}

TEST_F(KorhostResultTest, WithoutAContentTypeTheFileDecidesAndTheEditKeepsTheItemsType) {
  // The page lists Picture first; a model and a document keep the type the server gives their files.
  const KorhostRun run = Flow({"share", kBicycle, "--select", "City bicycle", "--select", "Owner's manual", "--title",
                               "T", "--description", "D", "--publish", "--json"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(media[0].mediaType, "3d_model");
  EXPECT_EQ(media[1].mediaType, "document");
  for (const auto& item : media) {
    EXPECT_EQ(item.title, "T");
    EXPECT_TRUE(item.published);
  }
  const auto results = JsonLines(run.out);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["content_type"], "3d_model");
  EXPECT_EQ(results[1]["content_type"], "document");

  // One content type for each share in turn, or one for all; another count is refused.
  const KorhostRun each = Flow({"-q", "share", kBicycle, "--select", "City bicycle", "--select", "Owner's manual",
                                "--content-type", "drawing", "--content-type", "document", "--json"});
  ASSERT_EQ(each.exitStatus, 0) << each.err;
  const auto eachResults = JsonLines(each.out);
  ASSERT_EQ(eachResults.size(), 2u);
  EXPECT_EQ(eachResults[0]["content_type"], "drawing");
  EXPECT_EQ(eachResults[1]["content_type"], "document");
  const KorhostRun miscounted = Flow({"share", kBicycle, "--select", "City bicycle", "--content-type", "drawing",
                                      "--content-type", "document"});
  EXPECT_EQ(miscounted.exitStatus, 2);
  EXPECT_THAT(miscounted.err, HasSubstr("--content-type is given 2 times for 1 --select"));
  EXPECT_EQ(server().media().size(), 4u);
}

TEST_F(KorhostResultTest, PublishWithoutTitleNamesTheItemAfterTheObject) {
  const KorhostRun run = Flow({"-q", "share", kBicycle, "--select", "Owner's manual", "--content-type", "document", "--publish"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].title, "Owner's manual");
  EXPECT_TRUE(media[0].published);

  // Without --publish the module's item stays as it arrived: untitled and unpublished.
  const KorhostRun plain = Flow({"-q", "share", kBicycle, "--select", "Owner's manual", "--content-type", "document"});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  ASSERT_EQ(server().media().size(), 2u);
  EXPECT_EQ(server().media()[1].title, "");
  EXPECT_FALSE(server().media()[1].published);

  // A title alone would be published by the edit that sets it: refused before anything is done.
  const KorhostRun titleAlone = Flow({"share", kBicycle, "--select", "City bicycle", "--title", "x"});
  // Status 2 marks a command line that is refused, unlike the 1 of a share that fails on its way.
  // The count of items stays at 2, which shows that nothing was uploaded before the refusal.
  EXPECT_EQ(titleAlone.exitStatus, 2);
  EXPECT_THAT(titleAlone.err, HasSubstr("--title and --description need --publish"));
  EXPECT_EQ(server().media().size(), 2u);
}

// TQOLOER_URL is removed from the environment so that the address can come only from --server,
// given here after the command. No content type is passed either, and the item still arrives as
// 3d_model.
TEST_F(KorhostResultTest, ClassicPublishNamesEachItemTooAndTakesTheServerAfterTheCommand) {
  const KorhostRun run = Flow({"publish", kBicycle, "--select", "City bicycle", "--community", "1002", "--publish",
                               "--title", "Bike of the week", "--server", server().communityUrl(), "--json"},
                              {{"TQOLOER_URL", std::nullopt}});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].title, "Bike of the week");
  EXPECT_EQ(media[0].mediaType, "3d_model");
  EXPECT_TRUE(media[0].published);
  const auto results = JsonLines(run.out);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["media_id"], media[0].id);
  EXPECT_EQ(results[0]["object"], "City bicycle");
  EXPECT_EQ(results[0]["community"], "1002");
}

TEST_F(KorhostResultTest, AFailedEditIsToldAndTheItemStays) {
  devserver::Fault refused;
  // Only the edit request loses its connection. The upload before it works, so the run ends with
  // an item that exists but has neither name nor publication.
  refused.dropConnection = true;
  server().setFault("/api/media/editmedia", refused);
  const KorhostRun run = Flow({"share", kBicycle, "--select", "City bicycle", "--content-type", "3d_model", "--publish", "--json"});
  EXPECT_EQ(run.exitStatus, 1);
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_FALSE(media[0].published);
  EXPECT_THAT(run.err, HasSubstr("korhost: error: media " + media[0].id + " was created at " + server().communityUrl() +
                                 "media/" + media[0].id + " but is not named nor published: the edit of media " +
                                 media[0].id + " failed"));
  // A failed edit still gives one result, and it carries the media_id beside the error, so a
  // script can find the item that was left on the server.
  const auto results = JsonLines(run.out);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["media_id"], media[0].id);
  EXPECT_EQ(results[0]["published"], false);
  EXPECT_EQ(results[0]["exit_status"], 1);
  EXPECT_THAT(results[0]["error"].get<std::string>(), HasSubstr("is not named nor published"));
}

TEST_F(KorhostResultTest, DryRunsTellWhatWouldBeSentAndCreateNothing) {
  const std::string file = dir().write("bracket.kvmd", std::string(1500000, 'k'));
  const KorhostRun upload = Run({"upload", file, "--community", "1001", "--dry-run"});
  EXPECT_EQ(upload.exitStatus, 0) << upload.err;
  EXPECT_EQ(upload.out, "dry run: would upload " + file + " (1.5 MB, 3d_model) to community 1001 of " +
                            server().communityUrl() + "; nothing was sent\n");

  const KorhostRun share = Flow({"share", kBicycle, "--select", "City bicycle", "--community", "1002", "--content-type",
                                 "3d_model", "--publish", "--dry-run", "--json"});
  EXPECT_EQ(share.exitStatus, 0) << share.err;
  const auto results = JsonLines(share.out);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["dry_run"], true);
  EXPECT_EQ(results[0]["file"], "Product.kvmd");
  EXPECT_GT(results[0]["bytes"].get<long long>(), 100000);
  EXPECT_EQ(results[0]["community"], "1002");
  EXPECT_EQ(results[0]["content_type"], "3d_model");
  EXPECT_EQ(results[0]["server"], server().communityUrl());
  EXPECT_EQ(results[0]["title"], "City bicycle");
  // Signed in and checked on the way; the module's notice of the stopped upload is no news.
  EXPECT_THAT(share.err, HasSubstr("korhost: signed in to "));
  EXPECT_THAT(share.err, testing::Not(HasSubstr("dialog")));
  // A dry run leaves nothing, not even in the person's KORTemp.
  EXPECT_FALSE(std::filesystem::exists(dir().path() / "Product.kvmd"));

  const KorhostRun publish = Flow({"publish", kBicycle, "--select", "City bicycle", "--community", "1001", "--dry-run"});
  EXPECT_EQ(publish.exitStatus, 0) << publish.err;
  EXPECT_THAT(publish.out, testing::MatchesRegex("dry run: would upload Product[.]kvmd [(][0-9.]+ kB[)] to community 1001 of "
                                                 "http://127[.]0[.]0[.]2:[0-9]+/; nothing was sent\n"));

  EXPECT_FALSE(std::filesystem::exists(dir().path() / "Product.kvmd"));

  EXPECT_TRUE(server().media().empty());
  EXPECT_EQ(server().countRequests("/api/media/addmedia/include_documents/true"), 0);
}

TEST_F(KorhostResultTest, WithoutKORTempTheFilesOfARunAreInAPrivateFolderThatGoesAtItsEnd) {
  const std::string tmp = dir().str() + "/tmp";
  std::filesystem::create_directory(tmp);
  std::filesystem::permissions(dir().path(), std::filesystem::perms(0755));
  std::filesystem::permissions(tmp, std::filesystem::perms(0755));
  const auto runFolders = [&] {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(tmp))
      if (entry.path().filename().string().rfind("korhost-", 0) == 0) folders.push_back(entry.path());
    return folders;
  };
  for (const char* name : {"City bicycle", "Owner's manual"}) {
    SCOPED_TRACE(name);
    std::vector<std::filesystem::path> during;
    std::filesystem::perms mode{};
    bool looked = false;
    const KorhostRun run = Run({"share", kBicycle, "--select", name, "--json"}, {{"KORTemp", std::nullopt}, {"TMPDIR", tmp}},
                               [&](const std::string& err, int) {
                                 if (looked || err.find("korhost: upload ") == std::string::npos) return;
                                 looked = true;
                                 during = runFolders();
                                 if (during.size() == 1) mode = std::filesystem::status(during[0]).permissions();
                               });
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_EQ(during.size(), 1u) << "the run's own folder while it uploads";
    EXPECT_EQ(mode, std::filesystem::perms::owner_all);
    EXPECT_TRUE(runFolders().empty()) << "the folder goes at the end";
    // The result names no path that is gone.
    const auto results = JsonLines(run.out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["file"], std::string(name) == "City bicycle" ? "Product.kvmd" : "owners-manual.pdf");
  }
}

TEST_F(KorhostResultTest, AFailureInJsonIsItsSentenceAndExitStatus) {
  const KorhostRun run = Run({"upload", dir().str() + "/gone.kvmd", "--community", "1001", "--json"});
  EXPECT_EQ(run.exitStatus, 2);
  const auto results = JsonLines(run.out);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["exit_status"], 2);
  EXPECT_THAT(results[0]["error"].get<std::string>(), HasSubstr("File does not exist: " + dir().str() + "/gone.kvmd"));
  EXPECT_THAT(run.err, HasSubstr("korhost: error: "));

  const KorhostRun types = Run({"types", "kvmd", "--json", "-q"});
  ASSERT_EQ(types.exitStatus, 0) << types.err;
  const auto rows = JsonLines(types.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["type"], "3d_model");
  EXPECT_EQ(rows[0]["max_bytes"], 2147483647);
}

}  // namespace
