/*
 * Asks the CAS server about a ticket with a blocking HTTP request and extracts the user name from
 * the XML answer. A transport error, a status other than 200, unparsable XML and a refusal all end
 * in the same empty result, so callers cannot tell them apart.
 */
#include "devserver/CasValidator.h"

#include <httplib.h>

#include <pugixml.hpp>

#include <cstring>
#include <memory>

#include "devserver/TlsContext.h"

namespace devserver {

namespace {
// Element name without its namespace prefix.
const char* localName(const pugi::xml_node& node) {
  const char* name = node.name();
  // The prefix is cut without checking its namespace: cas:user and user both give user.
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

// Finds the first child element with that local name. A missing one gives a null node, whose own
// children are null too, so lookups can be chained without checks in between.
pugi::xml_node child(const pugi::xml_node& parent, const char* local) {
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element && std::strcmp(localName(n), local) == 0) return n;
  return {};
}
}  // namespace

std::optional<std::string> userOfServiceResponse(const std::string& xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return std::nullopt;
  pugi::xml_node success = child(child(doc, "serviceResponse"), "authenticationSuccess");
  pugi::xml_node user = child(success, "user");
  // A null node yields an empty text here, so reading before the test is fine.
  std::string name = user.text().get();
  if (!user || name.empty()) return std::nullopt;
  return name;
}

CasValidator::CasValidator(std::string casHost, int casPort, std::shared_ptr<const TlsContext> tls)
    : _Host(std::move(casHost)), _Port(casPort), _Tls(std::move(tls)) {}

std::optional<std::string> CasValidator::validate(const std::string& service, const std::string& ticket) const {
  // A new client for each call keeps this const method free of shared connection state.
  std::unique_ptr<httplib::ClientImpl> client;
  if (_Tls) {
    auto secure = std::make_unique<httplib::SSLClient>(_Host, _Port);
    secure->set_ca_cert_store(_Tls->storeTrustingOwnCertificate());  // the client takes the store
    client = std::move(secure);
  } else {
    client = std::make_unique<httplib::ClientImpl>(_Host, _Port);
  }
  client->set_tcp_nodelay(true);
  client->set_connection_timeout(5);
  client->set_read_timeout(10);
  client->set_write_timeout(5);
  // Both values are encoded because a service address may contain characters such as '&' that
  // would otherwise split the query.
  auto res = client->Get("/cas/serviceValidate?service=" + httplib::detail::encode_query_param(service) +
                        "&ticket=" + httplib::detail::encode_query_param(ticket));
  if (!res || res->status != 200) return std::nullopt;
  return userOfServiceResponse(res->body);
}

}  // namespace devserver
