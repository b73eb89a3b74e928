// korhost: the stand-in host a person runs against a community server.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/app/KorhostExplain.h"
#include "host/app/KorhostFlows.h"
#include "host/app/KorhostJournal.h"
#include "host/app/KorhostWebCalls.h"

namespace {

constexpr const char* kEnvironment =
    "Environment:\n"
    "  TQOLOER_URL                 community server address (--server sets it)\n"
    "  TQOLOER_CAS_URL             CAS login server address (--cas sets it)\n"
    "  KOR_LOGON_USER, KOR_LOGON_PASSWORD\n"
    "                              user name and password of the CAS logon; without them korhost asks on\n"
    "                              the terminal (the password without echo)\n"
    "  KOR_LOGON_PROMPT            0: never ask on the terminal\n"
    "  KOR_HTTP_CONNECT_TIMEOUT, KOR_HTTP_LOW_SPEED_LIMIT, KOR_HTTP_LOW_SPEED_TIME, KOR_HTTP_TIMEOUT,\n"
    "  KOR_HTTP_MAX_REDIRECTS, KOR_HTTP_MAX_RESPONSE_BYTES, KOR_HTTP_CA_FILE\n"
    "                              HTTP limits and trusted CA certificates (see the README)\n"
    "  http_proxy, https_proxy, no_proxy\n"
    "                              proxies\n"
    "  KOR_MODULE_PATH             folders the modules are loaded from, separated by ':' (default: the\n"
    "                              folder of the host library)\n"
    "  KOR_CHROMIUM                the chromium program of the share panel (default: chromium on the PATH)\n"
    "  KOR_RESOURCES               folder of message catalogs and component description files\n"
    "  KORTemp                     folder of the exported and downloaded files (default: the working folder)\n"
    "  PUBLISH_TO_QOLO_COMPRESSION simplification before an export, 0 to 3 (default 2)\n"
    "  QOLOER_COMMUNITY_ID         community of the classic publication (publish --community sets it)\n"
    "  KOR_TRACE                   trace channels to write, by name separated by commas, or all\n"
    "\n"
    "Output: results on standard output; the journal (requests with secrets masked, the upload's\n"
    "progress, steps) and failures, each told in a sentence, on standard error.\n"
    "Exit status: 0 when the command reached its result, 1 when it failed, 2 for a missing or wrong\n"
    "setting or option, 130 when Ctrl-C cancelled an upload.";

void SetFromOption(const char* name, const std::string& value) {
  if (!value.empty()) setenv(name, value.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"korhost: the host application of the LUMPublishCommon module. share and publish load the\n"
               "module, open a product file, select objects by name, show the menu the module fills and run\n"
               "its command as a person does; login, types, upload and edit make one web-service call each."};
  app.require_subcommand(1);
  app.footer(kEnvironment);
  std::string server;
  std::string cas;
  bool quiet = false;
  app.add_option("--server", server, "community server address (default: TQOLOER_URL)");
  app.add_option("--cas", cas, "CAS login server address (default: TQOLOER_CAS_URL)");
  app.add_flag("-q,--quiet", quiet, "print no journal, only results and failures");

  CLI::App* login = app.add_subcommand("login", "log in through the CAS server and open a community session");

  std::vector<std::string> extensions;
  CLI::App* types = app.add_subcommand("types", "list the file types the server accepts, with their size limits in MB");
  types->add_option("EXTENSION", extensions, "only these extensions (e.g. kvmd pdf); exit 1 when one is not accepted");

  KorhostUploadChoice upload;
  CLI::App* uploadCmd = app.add_subcommand("upload", "upload a file into a community as a new media item");
  uploadCmd->add_option("FILE", upload.file, "the file to upload")->required();
  uploadCmd->add_option("--community", upload.community, "community id")->required();
  uploadCmd->add_option("--title", upload.title, "title of the item (default: the file's name)");
  uploadCmd->add_option("--description", upload.description, "description of the item");
  uploadCmd->add_option("--content-type", upload.contentType,
                        "\"media\" (default): the file is the item; any other value: an illustration");
  uploadCmd->footer("The file's extension and size are checked against the server's limits before it is sent.\n"
                    "Ctrl-C during the transfer cancels it; the server then creates nothing.");

  KorhostEditChoice edit;
  CLI::App* editCmd = app.add_subcommand("edit", "set type, title and description of a media item and publish it");
  editCmd->add_option("ID", edit.mediaId, "media id")->required();
  editCmd->add_option("--community", edit.community, "community id")->required();
  editCmd->add_option("--type", edit.mediaType, "media type (e.g. 3d_model; korhost types lists them)")->required();
  editCmd->add_option("--title", edit.title, "new title");
  editCmd->add_option("--description", edit.description, "new description");

  KorhostFlowChoice flow;
  CLI::App* share = app.add_subcommand("share", "share the selected model or document through the share page in Chromium");
  CLI::App* publish = app.add_subcommand("publish", "publish the selected products with the classic command of the consumer module");
  for (CLI::App* command : {share, publish}) {
    command->add_option("PRODUCT_FILE", flow.productFile, "the product file to open")->required()->check(CLI::ExistingFile);
    command->add_option("--select", flow.select, "display name (or identifier) of an object to select; repeatable")
        ->required();
    command->add_option("--timeout", flow.timeoutSeconds, "seconds the whole flow may take (default 120)");
  }
  share->add_option("--server", flow.server, "platform instance to share to, as the page lists it (default: the first)");
  share->add_option("--community", flow.community, "community id (default: the page's first)");
  share->add_option("--content-type", flow.contentType, "content type, e.g. 3d_model (default: the page's first)");
  share->add_flag("--show", flow.show,
                  "korhost's own windows: the share page where you choose and click, the sign-in window when the "
                  "server asks, and every notice, which waits for OK");
  share->add_option("--screenshot", flow.screenshot, "PNG of the share page after the server answered");
  share->footer("Headless, korhost plays your choices from --server, --community and --content-type and clicks Share.\n"
                "Exit status 0 only when the flow reached its success notice.");
  publish->add_option("--community", flow.community, "community id (default: QOLOER_COMMUNITY_ID)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  // --server of share names the page's platform instance; the global one the community server.
  SetFromOption("TQOLOER_URL", server);
  if (publish->parsed()) SetFromOption("QOLOER_COMMUNITY_ID", flow.community);
  SetFromOption("TQOLOER_CAS_URL", cas);
  std::string problem;
  const auto servers = KorhostReadServers(problem);
  if (!servers) {
    KorhostFail(problem);
    return 2;
  }

  KorhostJournal journal(stderr, quiet);
  if (login->parsed()) return KorhostRunLogin(journal, *servers, stdout);
  if (types->parsed()) return KorhostRunTypes(journal, *servers, extensions, stdout);
  if (uploadCmd->parsed()) return KorhostRunUpload(journal, *servers, upload, quiet, stdout);
  if (editCmd->parsed()) return KorhostRunEdit(journal, *servers, edit, stdout);
  flow.quiet = quiet;
  if (share->parsed()) return KorhostRunShare(journal, *servers, flow);
  if (publish->parsed()) return KorhostRunPublish(journal, *servers, flow);
  return 2;
}
