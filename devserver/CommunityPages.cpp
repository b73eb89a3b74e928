/*
 * Serves the start page, the share page and the static scripts and styles they load. The static
 * files are registered once in the constructor, while the two pages are rendered anew for each
 * request from the config and the list of instances.
 */
#include "devserver/CommunityPages.h"

#include <string_view>

#include "devserver/SharePage.h"
#include "devserver/page/PageFiles.h"

namespace devserver {

namespace {
constexpr const char* kHtml = "text/html;charset=UTF-8";

// The share page runs in the host's panel, which accepts notifications from this origin: it loads
// nothing from elsewhere and may not be framed.
constexpr const char* kSharePagePolicy =
    "default-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The handler keeps a view, not a copy, so the bytes must live as long as the server can answer
// requests.
void serveFile(RoleServer& server, const std::string& path, std::string_view bytes, const char* type) {
  server.onGet(path, [bytes, type](const httplib::Request&, httplib::Response& res) {
    // Makes browsers go by the declared type instead of guessing one from the content.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(bytes.data(), bytes.size(), type);
  });
}
}  // namespace

// self indexes the instance list without a bounds check, so it must be smaller than the list's
// size. The config is held by reference and must outlive this object.
CommunityPages::CommunityPages(RoleServer& server, const ServerConfig& config, std::vector<InstanceInfo> instances,
                               size_t self, const ViewerScripts& viewer)
    : _Config(config), _Instances(std::move(instances)), _Self(self) {
  constexpr const char* kScript = "text/javascript;charset=UTF-8";
  constexpr const char* kStyle = "text/css;charset=UTF-8";
  server.onGet("/", [this](const auto& req, auto& res) { root(req, res); });
  serveFile(server, "/static/share.js", page::kShareJs, kScript);
  serveFile(server, "/static/share.css", page::kShareCss, kStyle);
  serveFile(server, "/static/media.js", page::kMediaJs, kScript);
  serveFile(server, "/static/media.css", page::kMediaCss, kStyle);
  // Without three.js these answer 404 and the media pages say what to install.
  if (viewer.available()) serveFile(server, "/static/three.min.js", viewer.three, kScript);
  if (!viewer.orbitControls.empty()) serveFile(server, "/static/OrbitControls.js", viewer.orbitControls, kScript);
}

void CommunityPages::root(const httplib::Request& req, httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  // Presence is tested, not content: "/" gives the start page, but "/?page=" has the parameter
  // with an empty value and gets the 404.
  if (!req.has_param("page")) return res.set_content(renderRootPage(_Instances[_Self]), kHtml);
  if (req.get_param_value("page") != "sharefromkoradev") {
    res.status = 404;
    return res.set_content("no such page", "text/plain;charset=UTF-8");
  }
  // Under this policy browsers also refuse inline scripts and styles, so the share page has to
  // load its own from /static/.
  res.set_header("Content-Security-Policy", kSharePagePolicy);
  res.set_content(renderSharePage(_Config, _Instances, _Self), kHtml);
}

}  // namespace devserver
