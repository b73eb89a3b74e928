// The media pages' previews: the product structure read from an export file, the item page with
// each field once, pictures, the page without three.js, and the 3D view drawn in real Chromium.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "devserver/KvmdStructure.h"
#include "devserver/MediaPage.h"
#include "tests/devserver/BrowserPage.h"
#include "tests/devserver/DevServerFixture.h"
#include "tests/support/TempDir.h"

namespace devserver_test {
namespace {

using nlohmann::json;

// An assembly placing one tetrahedron twice, once as files were written before rotations, once
// turned a quarter about X.
const std::string kAssembly = R"(<?xml version="1.0"?>
<ProductStructure format="kvmd-xml" version="1">
  <Roots><Root reference="prd-a"/></Roots>
  <Reference id="prd-a" name="Assembly &lt;A&gt;" type="Product">
    <Attribute name="V_owner" value="m.keller"/>
    <Instance id="i1" name="Left" reference="prt-t" position="-20 0 0"/>
    <Instance id="i2" name="Right" reference="prt-t" position="20 0 1.5" rotation="1 0 0 0 0 -1 0 1 0"/>
  </Reference>
  <Reference id="prt-t" name="Tetra" type="Part">
    <Mesh vertices="4" triangles="4">
      <Positions>0 0 0  10 0 0  0 10 0  0 0 10</Positions>
      <Triangles>0 2 1  0 1 3  0 3 2  1 2 3</Triangles>
    </Mesh>
  </Reference>
</ProductStructure>
)";

// Builds an export with a single part and its mesh. The announced counts are passed apart from the
// lists, and as text, so a test can announce counts the lists don't match. The defaults, 4
// vertices and 1 triangle, fit twelve coordinates and three indices. Nothing is escaped, so
// arguments must be fit to stand in XML as they are.
std::string withMesh(const std::string& positions, const std::string& triangles, const std::string& vertices = "4",
                     const std::string& count = "1") {
  return R"(<ProductStructure format="kvmd-xml" version="1"><Roots><Root reference="p"/></Roots>)"
         R"(<Reference id="p" name="P" type="Part"><Mesh vertices=")" +
         vertices + "\" triangles=\"" + count + "\"><Positions>" + positions +
         "</Positions><Triangles>" + triangles + "</Triangles></Mesh></Reference></ProductStructure>";
}

TEST(KvmdStructure, ExportReadsAsRootsReferencesInstancesAndMeshes) {
  TempDir dir;
  devserver::KvmdStructure read = devserver::readKvmdStructure(dir.write("a.kvmd", kAssembly));
  // A reading yields either json or an error, so the error is checked before the parse; an empty
  // json would make json::parse throw and hide the reason.
  ASSERT_TRUE(read.error.empty()) << read.error;
  json s = json::parse(read.json);
  EXPECT_EQ(s["roots"], json({"prd-a"}));
  ASSERT_EQ(s["references"].size(), 2u);
  const json& assembly = s["references"][0];
  EXPECT_EQ(assembly["name"], "Assembly <A>");
  // json::array is spelled out because nlohmann turns a braced list of pairs that start with a
  // string into an object: plain braces would give {"V_owner": "m.keller"} and the comparison
  // would fail.
  EXPECT_EQ(assembly["attributes"], json::array({json::array({"V_owner", "m.keller"})}));
  // The file gives this instance no scale, yet the answer holds 1.0: a missing scale is filled in.
  // The nine rotation numbers keep the order they have in the file.
  EXPECT_EQ(assembly["instances"][1], (json{{"id", "i2"},
                                            {"name", "Right"},
                                            {"reference", "prt-t"},
                                            {"position", {20.0, 0.0, 1.5}},
                                            {"rotation", {1.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0}},
                                            {"scale", 1.0}}));
  // The first instance has no rotation attribute, as in older files, and must read as the identity
  // matrix rather than lack the key.
  EXPECT_EQ(assembly["instances"][0]["rotation"], json({1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}));
  // A mirrored (or scaled) instance carries its scale; a broken one counts as none.
  std::string mirrored = kAssembly;
  const std::string left = "position=\"-20 0 0\"";
  // Puts the scale attribute right behind the left instance's position, which occurs once in the
  // text, so the right instance keeps its default. The edited copy goes to another file and is
  // parsed into m, which leaves s and the reference assembly into it untouched.
  mirrored.replace(mirrored.find(left), left.size(), left + " scale=\"-0.5\"");
  json m = json::parse(devserver::readKvmdStructure(dir.write("m.kvmd", mirrored)).json);
  EXPECT_EQ(m["references"][0]["instances"][0]["scale"], -0.5);
  // The first "-0.5" in the text is the scale just inserted, so the attribute becomes scale="0". A
  // factor of zero would flatten the part to a point; it is read as 1.0 instead.
  mirrored.replace(mirrored.find("-0.5"), 4, "0");
  m = json::parse(devserver::readKvmdStructure(dir.write("m.kvmd", mirrored)).json);
  EXPECT_EQ(m["references"][0]["instances"][0]["scale"], 1.0);
  EXPECT_FALSE(assembly.contains("mesh"));
  const json& mesh = s["references"][1]["mesh"];
  EXPECT_EQ(mesh["vertices"], 4);
  EXPECT_EQ(mesh["positions"].size(), 12u);
  // Coordinates lie flat, three to a vertex: vertex 1 (10 0 0) starts at 3 * 1, so its x is at
  // position 3 and its y at position 4.
  EXPECT_EQ(mesh["positions"][4], 0.0);
  EXPECT_EQ(mesh["positions"][3], 10.0);
  EXPECT_EQ(mesh["indices"], json({0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}));
}

TEST(KvmdStructure, DamagedFilesAreRefusedWithWhatIsWrong) {
  // Each case pairs a damaged file with a fragment its error must contain. Indices count from 0,
  // so with 4 vertices the highest valid one is 3 and "0 1 4" is refused. A negative index, a
  // letter among the coordinates and "inf" are all reported as not a number; JSON has no way to
  // write an infinity.
  struct Case {
    std::string file;
    std::string words;
  } cases[] = {
      {"not <xml", "not readable XML"},
      {R"(<ProductStructure format="other"/>)", "not a product-structure export"},
      {withMesh("0 0 0 1 0 0 0 1 0", "0 1 2"), "announces 4 vertices and 1 triangles but lists 9 coordinates"},
      {withMesh("0 0 0 1 0 0 0 1 0 0 0 1", "0 1 4"), "uses vertex 4 of 4"},
      {withMesh("0 0 0 1 0 0 0 1 0 0 0 1", "0 -1 2"), "not a number"},
      {withMesh("0 0 0 1 0 x 0 1 0 0 0 1", "0 1 2"), "not a number"},
      {withMesh("0 0 0 1 0 inf 0 1 0 0 0 1", "0 1 2"), "not a number"},
      // Three times these counts wraps to 2 in 64 bits: the lists must still be refused.
      {withMesh("0 0", "7 8 46", "6148914691236517206"), "announces 6148914691236517206 vertices"},
      {withMesh("0 0 0 1 0 0 0 1 0 0 0 1", "0 1", "4", "6148914691236517206"), "and 6148914691236517206 triangles"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    devserver::KvmdStructure read = devserver::readKvmdStructure(dir.write("bad.kvmd", c.file));
    // A refused file must give no json at all, so that a caller can't go on with the part read
    // before the damage.
    EXPECT_TRUE(read.json.empty()) << c.file;
    EXPECT_NE(read.error.find(c.words), std::string::npos) << c.file << "\n" << read.error;
  }
  // A file that can't be opened is reported through the same error field, not by an exception.
  EXPECT_FALSE(devserver::readKvmdStructure(dir.path() / "missing.kvmd").error.empty());
}

// References that each place the next twice, `levels` deep: a small file, 2^levels placements.
std::string lattice(int levels) {
  // Writes levels + 1 references: r0 is the root, each one before the last holds two instances of
  // the next, and the last is a tetrahedron. The text grows by one reference a level while the
  // placements double: lattice(2) has 3 references but places the tetrahedron 4 times.
  std::string text = R"(<ProductStructure format="kvmd-xml" version="1"><Roots><Root reference="r0"/></Roots>)";
  for (int level = 0; level < levels; ++level) {
    const std::string next = "r" + std::to_string(level + 1);
    text += "<Reference id=\"r" + std::to_string(level) + "\" name=\"Level " + std::to_string(level) +
            "\" type=\"Product\"><Instance id=\"a\" name=\"A\" reference=\"" + next +
            "\" position=\"1 0 0\"/><Instance id=\"b\" name=\"B\" reference=\"" + next + "\" position=\"0 1 0\"/></Reference>";
  }
  return text + "<Reference id=\"r" + std::to_string(levels) + R"(" name="Tetra" type="Part"><Mesh vertices="4" triangles="4">)"
                R"(<Positions>0 0 0 1 0 0 0 1 0 0 0 1</Positions><Triangles>0 2 1 0 1 3 0 3 2 1 2 3</Triangles></Mesh>)"
                "</Reference></ProductStructure>";
}

// A flat square of n x n quads: 2 n^2 triangles.
std::string grid(int n) {
  // Vertices are written row by row, n + 1 to a row, as a square of n quads has one more point
  // than quads along each side. For n = 200 that is 201 * 201 = 40401 vertices.
  std::string positions, triangles;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) positions += std::to_string(x) + " " + std::to_string(y) + " 0 ";
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The corners of a quad: a and b lie on its lower row, c and d above them one row of n + 1
      // further on. With n = 2 and x = y = 1 they are 4, 5, 7 and 8, written as the triangles 4 5
      // 8 and 4 8 7, which share the diagonal and wind the same way.
      const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      triangles += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + " " + std::to_string(a) + " " +
                   std::to_string(d) + " " + std::to_string(c) + " ";
    }
  return withMesh(positions, triangles, std::to_string((n + 1) * (n + 1)), std::to_string(2 * n * n));
}

TEST(KvmdStructure, TheSummaryForAThumbnailIsSmallAndKeepsTheShape) {
  TempDir dir;
  const std::string file = dir.write("grid.kvmd", grid(200));
  // The whole structure and the summary are read from the same file, so the checks below compare
  // the two rather than rely on fixed summary numbers.
  const json whole = json::parse(devserver::readKvmdStructure(file).json);
  const devserver::KvmdStructure read = devserver::readKvmdSummary(file);
  ASSERT_TRUE(read.error.empty()) << read.error;
  const json summary = json::parse(read.json);
  EXPECT_EQ(summary["roots"], whole["roots"]);
  const json& mesh = summary["references"][0]["mesh"];
  EXPECT_EQ(whole["references"][0]["mesh"]["triangles"], 80000);
  // The summary has to thin the 80000 triangles out, but not to almost nothing; the bounds leave
  // room for how the reduction is done.
  EXPECT_GT(mesh["triangles"].get<int>(), 1000);
  EXPECT_LE(mesh["triangles"].get<int>(), 60000);
  // Vertices dropped by the reduction must leave the counts, the lists and the indices in step:
  // three indices a triangle, three coordinates a vertex, and no index past the last vertex kept.
  EXPECT_EQ(mesh["indices"].size(), 3 * mesh["triangles"].get<std::size_t>());
  EXPECT_EQ(mesh["positions"].size(), 3 * mesh["vertices"].get<std::size_t>());
  for (const json& index : mesh["indices"]) ASSERT_LT(index.get<std::size_t>(), mesh["vertices"].get<std::size_t>());
  // Still the 200 x 200 square.
  double high = 0;
  // Takes the largest x, at every third coordinate. The full square reaches 200; the reduction may
  // pull the edge in a little, but not below 195.
  for (std::size_t i = 0; i < mesh["positions"].size(); i += 3) high = std::max(high, mesh["positions"][i].get<double>());
  EXPECT_GT(high, 195.0);
  EXPECT_LT(read.json.size() * 4, devserver::readKvmdStructure(file).json.size());
}

TEST(MediaPageText, SizesAreMegabytesOfAMillionBytes) {
  EXPECT_EQ(devserver::megabytes(0), "0 MB");
  // A small file that would round to 0.00 gets a lower bound instead, so it can't be mistaken for
  // an empty one, which shows a plain 0.
  EXPECT_EQ(devserver::megabytes(120), "< 0.01 MB");
  EXPECT_EQ(devserver::megabytes(1000000), "1.00 MB");
  EXPECT_EQ(devserver::megabytes(12345678), "12.35 MB");
}

// A 1x1 PNG.
const char kPngBytes[] =
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
    "c\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae\x42`\x82";
// The length is given because the bytes contain zeros, at the first of which a string built from
// the bare pointer would end. The - 1 leaves out the terminator the compiler adds to the literal.
const std::string kPng(kPngBytes, sizeof kPngBytes - 1);

// Fixture for the preview tests. Each test calls start() itself instead of relying on SetUp, since
// the folder holding three.js has to be chosen before the server is built; upload() needs the
// session and token start() leaves behind.
class MediaPreviewTest : public ::testing::Test {
 protected:
  void start(const std::string& threeJsDir = devserver::Options().threeJsDir) {
    devserver::Options options = testOptions();
    options.threeJsDir = threeJsDir;
    server = std::make_unique<devserver::DevServer>(options);
    // The login comes first because the token is fetched with, and belongs to, the session it
    // opens.
    browserLogin(browser, *server, kAlice, kAlicePassword);
    token = fetchToken(browser, *server);
  }

  std::string upload(const std::string& fileName, const std::string& bytes, Fields more = {}) {
    Fields fields = {{"community_id", "1001"}, {"title", "Gear <b>"}, {"published", "1"}};
    // Extra fields are appended, not merged: passing a title here would send two titles rather
    // than replace the default. The default title holds markup so that the pages have something to
    // escape.
    fields.insert(fields.end(), more.begin(), more.end());
    HttpAnswer a = browser.postMultipart(server->communityUrl() + "api/media/addmedia/include_documents/true", fileName,
                                         bytes, fields, {"X_QOLO: " + token, "Expect:"});
    // Gives an empty id if the answer has no id_media. If the server refused the upload and
    // mediaUploaded is absent, value() throws on the null and the test fails here.
    return json::parse(a.body)["result"]["mediaUploaded"].value("id_media", "");
  }

  static size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Moves on by one character, not by the length of the part, so overlapping matches count too:
    // "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::unique_ptr<devserver::DevServer> server;
  CurlSession browser;
  std::string token;
};

TEST_F(MediaPreviewTest, ItemPageShowsEachFieldOnceWithItsPreview) {
  start();
  // The fields the module sends besides the title and the community.
  std::string model = upload("assembly.kvmd", kAssembly,
                             {{"category_id", "0"}, {"download_original_file", "1"}, {"id_media_panel", "1"},
                              {"is_illustration", "true"}, {"x_probe", "kept"}}),
              picture = upload("photo.png", kPng);
  HttpAnswer page = browser.get(server->communityUrl() + "media/" + model);
  ASSERT_EQ(page.status, 200);
  // Labelled as a person reads them; the server's label of the type, its identifier on hover.
  EXPECT_NE(page.body.find("<tr><th>Original file offered for download</th><td>yes</td></tr>"), std::string::npos);
  EXPECT_NE(page.body.find("<tr><th>Shown as an illustration</th><td>yes</td></tr>"), std::string::npos);
  EXPECT_NE(page.body.find("<tr><th>Category</th><td>0</td></tr>"), std::string::npos);
  EXPECT_NE(page.body.find("<td title=\"3d_model\">3D model</td>"), std::string::npos);
  // The raw names may not occur anywhere in the page, attributes included. Counting over the whole
  // body also catches a field shown a second time beside its labelled row.
  for (const char* raw : {"download_original_file", "is_illustration", "id_media_panel", "category_id"})
    EXPECT_EQ(occurrences(page.body, raw), 0u) << raw;
  // A field without a label stays, folded away under its own name.
  EXPECT_NE(page.body.find("<details class=\"fields\">"), std::string::npos);
  EXPECT_NE(page.body.find("<tr><th><code>x_probe</code></th><td>kept</td></tr>"), std::string::npos);
  EXPECT_NE(page.body.find("data-structure=\"/media/" + model + "/structure\""), std::string::npos);
  EXPECT_NE(page.body.find("/static/three.min.js"), std::string::npos);
  for (const char* field : {"<th>Title</th>", "<th>Community</th>", "<th>Published</th>", "<th>Size</th>"})
    EXPECT_EQ(occurrences(page.body, field), 1u) << field;
  EXPECT_EQ(occurrences(page.body, "community_id"), 0u);
  EXPECT_EQ(occurrences(page.body, "Gear &lt;b&gt;"), 1u);
  // Takes media()[0] as the model, so the model has to be uploaded before the picture.
  EXPECT_NE(page.body.find("<time datetime=\"" + server->media()[0].uploadedAt + "\">"), std::string::npos);
  EXPECT_NE(page.body.find("&lt; 0.01 MB"), std::string::npos);

  HttpAnswer structure = browser.get(server->communityUrl() + "media/" + model + "/structure");
  EXPECT_EQ(structure.status, 200);
  EXPECT_EQ(json::parse(structure.body)["roots"], json({"prd-a"}));

  HttpAnswer image = browser.get(server->communityUrl() + "media/" + picture + "/picture");
  EXPECT_EQ(image.body, kPng);
  EXPECT_EQ(image.header("Content-Type"), "image/png");
  EXPECT_EQ(image.header("X-Content-Type-Options"), "nosniff");
  // Each preview address answers for its own kind of item: a model has no picture and a picture no
  // structure, and both get 404 although the items exist.
  EXPECT_EQ(browser.get(server->communityUrl() + "media/" + model + "/picture").status, 404);
  EXPECT_EQ(browser.get(server->communityUrl() + "media/" + picture + "/structure").status, 404);
  const std::string listing = browser.get(server->communityUrl() + "media").body;
  EXPECT_NE(listing.find("src=\"/media/" + picture + "/picture\""), std::string::npos);
  // The listing's thumbnail is drawn from the small summary, never the whole structure.
  EXPECT_NE(listing.find("data-structure=\"/media/" + model + "/summary\""), std::string::npos);
  EXPECT_EQ(listing.find("/structure"), std::string::npos);
  EXPECT_EQ(json::parse(browser.get(server->communityUrl() + "media/" + model + "/summary").body)["roots"], json({"prd-a"}));

  // The mesh announces 4 vertices, which need 12 coordinates, but lists 3. The upload is stored
  // all the same; the file is judged when its structure is asked for, and the 422 carries the
  // reader's error for the page to show.
  std::string broken = upload("broken.kvmd", withMesh("0 0 0", "0 1 2"));
  HttpAnswer refused = browser.get(server->communityUrl() + "media/" + broken + "/structure");
  EXPECT_EQ(refused.status, 422);
  EXPECT_NE(json::parse(refused.body)["error"].get<std::string>().find("announces"), std::string::npos);
}

TEST_F(MediaPreviewTest, WithoutThreeJsThePageSaysWhatToInstall) {
  // An empty folder stands for a machine without three.js. The page must then leave out the script
  // tag as well, as the address behind it answers 404.
  TempDir empty;
  start(empty.str());
  std::string model = upload("assembly.kvmd", kAssembly);
  HttpAnswer page = browser.get(server->communityUrl() + "media/" + model);
  EXPECT_NE(page.body.find("libjs-three"), std::string::npos) << page.body;
  EXPECT_EQ(page.body.find("/static/three.min.js"), std::string::npos);
  EXPECT_EQ(browser.get(server->communityUrl() + "static/three.min.js").status, 404);
}

// Waits in the page until the preview has settled and answers its state.
const char* kSettledState =
    "new Promise(done => { const s = document.querySelector('section.preview');"
    "  const check = () => s.dataset.state !== 'loading' ? done(s.dataset.state) : setTimeout(check, 20); check(); })";

// Asks on a canvas of its own, because a canvas keeps the first kind of context it was given and
// the preview's must not be touched. The !! turns the context or null into a boolean that can be
// compared with a JSON value.
const char* kHasWebGL = "!!document.createElement('canvas').getContext('webgl')";

// How many pixels of the 3D view differ from its background.
const char* kDrawnPixels =
    "(() => { const gl = document.querySelector('section.preview canvas'); const c = document.createElement('canvas');"
    "  c.width = gl.width; c.height = gl.height; const g = c.getContext('2d'); g.drawImage(gl, 0, 0);"
    "  const d = g.getImageData(0, 0, c.width, c.height).data; let n = 0;"
    "  for (let i = 0; i < d.length; i += 4) if (Math.abs(d[i] - 0xee) + Math.abs(d[i + 1] - 0xf1) + Math.abs(d[i + 2] - 0xf6) > 24) ++n;"
    "  return n; })()";

TEST_F(MediaPreviewTest, BrowserDrawsTheTreeAndTheMeshes) {
  start();
  std::string model = upload("assembly.kvmd", kAssembly);
  BrowserPage page(false, /*withWebGL=*/true);
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(server->communityUrl() + "media/" + model));
  // Checked before the state: without WebGL the preview settles at "tree" instead of "drawn",
  // which would look like a fault of the page.
  ASSERT_EQ(page.evaluate(kHasWebGL), true) << "the browser draws no 3D: nothing of the view is tested";
  EXPECT_EQ(page.evaluate(kSettledState), "drawn");
  EXPECT_EQ(page.evaluate("[...document.querySelectorAll('.tree .name')].map(e => e.textContent)"),
            (json{"Assembly <A>", "Left \u2192 Tetra", "Right \u2192 Tetra"}));
  // A script that fails gives no value, which counts as 0 pixels and fails the check. A pixel
  // counts when its three channels together lie more than 24 from the background, so slight colour
  // rounding isn't taken for a drawing.
  EXPECT_GT(page.evaluate(kDrawnPixels).value_or(0).get<int>(), 100);
  // In JavaScript + binds tighter than ===, so this compares two joined strings: the hover title
  // and text on one side, the raw timestamp and its local form on the other. Both halves must
  // match.
  EXPECT_EQ(page.evaluate("(t => t.title + '|' + t.textContent === t.getAttribute('datetime') + '|' + "
                          "new Date(t.getAttribute('datetime')).toLocaleString())(document.querySelector('time'))"),
            true);

  // A reference that contains itself ends the tree there instead of recursing.
  std::string cycle = upload("cycle.kvmd", R"(<ProductStructure format="kvmd-xml" version="1">
    <Roots><Root reference="a"/></Roots>
    <Reference id="a" name="A" type="Product"><Instance id="i" name="Again" reference="a" position="1 0 0"/></Reference>
    </ProductStructure>)");
  ASSERT_TRUE(page.navigate(server->communityUrl() + "media/" + cycle));
  EXPECT_EQ(page.evaluate(kSettledState), "drawn");
  EXPECT_NE(page.evaluate("document.querySelector('.tree').textContent").value_or("").get<std::string>().find(
                "contains itself"),
            std::string::npos);
}

// A 7 kB file whose instances form a 30-level lattice would take 2^30 placements: the preview
// stops at its limits and says so, also in a browser without WebGL, which shows the tree alone.
TEST_F(MediaPreviewTest, APreviewOfAHugeProductStopsShortAndSaysSo) {
  start();
  // Each level doubles the entries: down to level 10 there are already 1 + 2 + ... + 1024 = 2047,
  // past the limit of 2,000, with twenty levels still to go.
  std::string model = upload("lattice.kvmd", lattice(30));
  for (bool webgl : {true, false}) {
    SCOPED_TRACE(webgl ? "with WebGL" : "without WebGL");
    BrowserPage page(false, webgl);
    ASSERT_TRUE(page.ready());
    ASSERT_TRUE(page.navigate(server->communityUrl() + "media/" + model));
    ASSERT_EQ(page.evaluate(kHasWebGL), webgl);
    EXPECT_EQ(page.evaluate(kSettledState), webgl ? "drawn" : "tree");
    EXPECT_EQ(page.evaluate("document.querySelector('section.preview').dataset.short"), "yes");
    const std::string status =
        page.evaluate("document.querySelector('.preview-status').textContent").value_or("").get<std::string>();
    EXPECT_NE(status.find("The preview stops short: it shows at most 2,000 entries"), std::string::npos) << status;
    if (!webgl) {
      EXPECT_NE(status.find("This browser cannot draw 3D"), std::string::npos) << status;
    }
    // The fallback is a huge number so that a script without a result fails this upper bound; 0
    // would pass it.
    EXPECT_LE(page.evaluate("document.querySelectorAll('.tree .name').length").value_or(1e9).get<double>(), 2000);
    ASSERT_TRUE(page.navigate(server->communityUrl() + "media"));
    EXPECT_EQ(page.evaluate("document.querySelectorAll('img.model-thumb').length"), 1);
  }
}

}  // namespace
}  // namespace devserver_test
