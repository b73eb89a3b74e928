#include "MultipartReadBack.h"

#include <httplib.h>

#include <thread>

std::multimap<std::string, ReadBackPart> ReadBackMultipart(const std::string& boundary, const std::string& body,
                                                           bool* ok) {
  std::multimap<std::string, ReadBackPart> parts;
  bool accepted = false;
  httplib::Server server;
  server.Post("/", [&](const httplib::Request& request, httplib::Response& response) {
    for (const auto& [name, file] : request.files) parts.emplace(name, ReadBackPart{file.content, file.filename, file.content_type});
    accepted = request.is_multipart_form_data();
    response.status = 200;
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { server.listen_after_bind(); });
  {
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Post("/", body, "multipart/form-data; boundary=" + boundary);
    accepted = accepted && result && result->status == 200;
  }
  server.stop();
  listener.join();
  if (ok) *ok = accepted;
  return parts;
}
