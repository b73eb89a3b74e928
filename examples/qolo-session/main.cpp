// qolo-session: logs in to the community server named by TQOLOER_URL through the CAS server named
// by TQOLOER_CAS_URL, and tells which media type and size limit the server gives each extension.
// It is what another module does with the web-service client; secrets are never printed.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>
#include <LUMPublishCommon/webclient/KORLUMQoLoServices.h>

namespace {

// Names the result codes this program expects. Other codes, success or failure, come out as
// "error", so the text alone does not tell which it was.
const char* Describe(HRESULT hr) {
  switch (hr) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_FAIL: return "E_FAIL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_ABORT: return "E_ABORT";
    default: return "error";
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Logs in to the community server and lists what it accepts."};
  std::vector<std::string> extensions;
  app.add_option("--extension", extensions, "file extension to classify (repeatable), e.g. kvmd");
  app.footer(
      "Environment:\n"
      "  TQOLOER_URL, TQOLOER_CAS_URL          community server and CAS server addresses\n"
      "  KOR_LOGON_USER, KOR_LOGON_PASSWORD    credentials of the CAS logon (else a prompt on the terminal)\n"
      "  KOR_LOGON_PROMPT                      0: never prompt\n"
      "  KOR_HTTP_CONNECT_TIMEOUT, KOR_HTTP_LOW_SPEED_LIMIT, KOR_HTTP_LOW_SPEED_TIME, KOR_HTTP_TIMEOUT,\n"
      "  KOR_HTTP_MAX_REDIRECTS, KOR_HTTP_MAX_RESPONSE_BYTES, KOR_HTTP_CA_FILE\n"
      "                                        HTTP limits and trusted CA certificates (see the README)\n"
      "  http_proxy, https_proxy, no_proxy     proxies\n"
      "\nExit status 0 when the login succeeded and every extension could be classified.");
  CLI11_PARSE(app, argc, argv);

  const char* server = KORGetEnv("TQOLOER_URL");
  const char* cas = KORGetEnv("TQOLOER_CAS_URL");
  std::printf("community server: %s\nCAS server:       %s\n", server ? server : "(unset)", cas ? cas : "(unset)");

  // A client is made with new and given back with Release, as every client of the module is.
  KORLUMQoLoServices* client = new KORLUMQoLoServices(KORUnicodeString(), nullptr);  // empty: TQOLOER_URL
  if (!client) return 1;
  const HRESULT login = client->Login(1);
  std::printf("login:            %s\n", Describe(login));
  if (login < 0) {
    std::printf("                  %s\n", client->GetLastFailure().ConvertToChar());
    client->Release();
    return 1;
  }

  int failures = 0;
  for (const std::string& extension : extensions) {
    KORUnicodeString mediaType;
    int limit = 0;
    const HRESULT hr = client->GetInfoFromExtension(KORUnicodeString(extension.c_str()), mediaType, limit);
    if (hr == S_OK)
      std::printf("extension %-6s  %s, at most %d bytes%s\n", extension.c_str(), mediaType.ConvertToChar(), limit,
                  limit < 0 ? " (no limit)" : "");
    else if (hr == S_FALSE)
      std::printf("extension %-6s  not accepted by the server\n", extension.c_str());
    else {
      std::printf("extension %-6s  list not available (%s: %s)\n", extension.c_str(), Describe(hr),
                  client->GetLastFailure().ConvertToChar());
      ++failures;
    }
  }
  client->Release();
  return failures == 0 ? 0 : 1;
}
