// The media pages' previews: the product structure read from an export file, the item page with
// each field once, pictures, the page without three.js, and the 3D view drawn in real Chromium.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

std::string withMesh(const std::string& positions, const std::string& triangles, int vertices = 4, int count = 1) {
  return R"(<ProductStructure format="kvmd-xml" version="1"><Roots><Root reference="p"/></Roots>)"
         R"(<Reference id="p" name="P" type="Part"><Mesh vertices=")" +
         std::to_string(vertices) + "\" triangles=\"" + std::to_string(count) + "\"><Positions>" + positions +
         "</Positions><Triangles>" + triangles + "</Triangles></Mesh></Reference></ProductStructure>";
}

TEST(KvmdStructure, ExportReadsAsRootsReferencesInstancesAndMeshes) {
  TempDir dir;
  devserver::KvmdStructure read = devserver::readKvmdStructure(dir.write("a.kvmd", kAssembly));
  ASSERT_TRUE(read.error.empty()) << read.error;
  json s = json::parse(read.json);
  EXPECT_EQ(s["roots"], json({"prd-a"}));
  ASSERT_EQ(s["references"].size(), 2u);
  const json& assembly = s["references"][0];
  EXPECT_EQ(assembly["name"], "Assembly <A>");
  EXPECT_EQ(assembly["attributes"], json::array({json::array({"V_owner", "m.keller"})}));
  EXPECT_EQ(assembly["instances"][1], (json{{"id", "i2"},
                                            {"name", "Right"},
                                            {"reference", "prt-t"},
                                            {"position", {20.0, 0.0, 1.5}},
                                            {"rotation", {1.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0}}}));
  EXPECT_EQ(assembly["instances"][0]["rotation"], json({1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}));
  EXPECT_FALSE(assembly.contains("mesh"));
  const json& mesh = s["references"][1]["mesh"];
  EXPECT_EQ(mesh["vertices"], 4);
  EXPECT_EQ(mesh["positions"].size(), 12u);
  EXPECT_EQ(mesh["positions"][4], 0.0);
  EXPECT_EQ(mesh["positions"][3], 10.0);
  EXPECT_EQ(mesh["indices"], json({0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}));
}

TEST(KvmdStructure, DamagedFilesAreRefusedWithWhatIsWrong) {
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
  };
  TempDir dir;
  for (const auto& c : cases) {
    devserver::KvmdStructure read = devserver::readKvmdStructure(dir.write("bad.kvmd", c.file));
    EXPECT_TRUE(read.json.empty()) << c.file;
    EXPECT_NE(read.error.find(c.words), std::string::npos) << c.file << "\n" << read.error;
  }
  EXPECT_FALSE(devserver::readKvmdStructure(dir.path() / "missing.kvmd").error.empty());
}

TEST(MediaPageText, SizesAreMegabytesOfAMillionBytes) {
  EXPECT_EQ(devserver::megabytes(0), "0 MB");
  EXPECT_EQ(devserver::megabytes(120), "< 0.01 MB");
  EXPECT_EQ(devserver::megabytes(1000000), "1.00 MB");
  EXPECT_EQ(devserver::megabytes(12345678), "12.35 MB");
}

// A 1x1 PNG.
const char kPngBytes[] =
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
    "c\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae\x42`\x82";
const std::string kPng(kPngBytes, sizeof kPngBytes - 1);

class MediaPreviewTest : public ::testing::Test {
 protected:
  void start(const std::string& threeJsDir = devserver::Options().threeJsDir) {
    devserver::Options options = testOptions();
    options.threeJsDir = threeJsDir;
    server = std::make_unique<devserver::DevServer>(options);
    browserLogin(browser, *server, kAlice, kAlicePassword);
    token = fetchToken(browser, *server);
  }

  std::string upload(const std::string& fileName, const std::string& bytes) {
    HttpAnswer a = browser.postMultipart(server->communityUrl() + "api/media/addmedia/include_documents/true", fileName,
                                         bytes, {{"community_id", "1001"}, {"title", "Gear <b>"}, {"published", "1"}},
                                         {"X_QOLO: " + token, "Expect:"});
    return json::parse(a.body)["result"]["mediaUploaded"].value("id_media", "");
  }

  static size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::unique_ptr<devserver::DevServer> server;
  CurlSession browser;
  std::string token;
};

TEST_F(MediaPreviewTest, ItemPageShowsEachFieldOnceWithItsPreview) {
  start();
  std::string model = upload("assembly.kvmd", kAssembly), picture = upload("photo.png", kPng);
  HttpAnswer page = browser.get(server->communityUrl() + "media/" + model);
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("data-structure=\"/media/" + model + "/structure\""), std::string::npos);
  EXPECT_NE(page.body.find("/static/three.min.js"), std::string::npos);
  for (const char* field : {"<th>Title</th>", "<th>Community</th>", "<th>Published</th>", "<th>Size</th>"})
    EXPECT_EQ(occurrences(page.body, field), 1u) << field;
  EXPECT_EQ(occurrences(page.body, "community_id"), 0u);
  EXPECT_EQ(occurrences(page.body, "Gear &lt;b&gt;"), 1u);
  EXPECT_NE(page.body.find("<time datetime=\"" + server->media()[0].uploadedAt + "\">"), std::string::npos);
  EXPECT_NE(page.body.find("&lt; 0.01 MB"), std::string::npos);

  HttpAnswer structure = browser.get(server->communityUrl() + "media/" + model + "/structure");
  EXPECT_EQ(structure.status, 200);
  EXPECT_EQ(json::parse(structure.body)["roots"], json({"prd-a"}));

  HttpAnswer image = browser.get(server->communityUrl() + "media/" + picture + "/picture");
  EXPECT_EQ(image.body, kPng);
  EXPECT_EQ(image.header("Content-Type"), "image/png");
  EXPECT_EQ(image.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(browser.get(server->communityUrl() + "media/" + model + "/picture").status, 404);
  EXPECT_EQ(browser.get(server->communityUrl() + "media/" + picture + "/structure").status, 404);
  EXPECT_NE(browser.get(server->communityUrl() + "media").body.find("src=\"/media/" + picture + "/picture\""),
            std::string::npos);

  std::string broken = upload("broken.kvmd", withMesh("0 0 0", "0 1 2"));
  HttpAnswer refused = browser.get(server->communityUrl() + "media/" + broken + "/structure");
  EXPECT_EQ(refused.status, 422);
  EXPECT_NE(json::parse(refused.body)["error"].get<std::string>().find("announces"), std::string::npos);
}

TEST_F(MediaPreviewTest, WithoutThreeJsThePageSaysWhatToInstall) {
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
  BrowserPage page(false);
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(server->communityUrl() + "media/" + model));
  bool webgl = page.evaluate("!!document.createElement('canvas').getContext('webgl')").value_or(false).get<bool>();
  EXPECT_EQ(page.evaluate(kSettledState), webgl ? "drawn" : "tree");
  EXPECT_EQ(page.evaluate("[...document.querySelectorAll('.tree .name')].map(e => e.textContent)"),
            (json{"Assembly <A>", "Left \u2192 Tetra", "Right \u2192 Tetra"}));
  if (webgl) {
    EXPECT_GT(page.evaluate(kDrawnPixels).value_or(0).get<int>(), 100);
  }
  EXPECT_EQ(page.evaluate("(t => t.title + '|' + t.textContent === t.getAttribute('datetime') + '|' + "
                          "new Date(t.getAttribute('datetime')).toLocaleString())(document.querySelector('time'))"),
            true);

  // A reference that contains itself ends the tree there instead of recursing.
  std::string cycle = upload("cycle.kvmd", R"(<ProductStructure format="kvmd-xml" version="1">
    <Roots><Root reference="a"/></Roots>
    <Reference id="a" name="A" type="Product"><Instance id="i" name="Again" reference="a" position="1 0 0"/></Reference>
    </ProductStructure>)");
  ASSERT_TRUE(page.navigate(server->communityUrl() + "media/" + cycle));
  EXPECT_EQ(page.evaluate(kSettledState), webgl ? "drawn" : "tree");
  EXPECT_NE(page.evaluate("document.querySelector('.tree').textContent").value_or("").get<std::string>().find(
                "contains itself"),
            std::string::npos);
}

}  // namespace
}  // namespace devserver_test
