#include "MultipartReadBack.h"

#include <httplib.h>

#include <thread>

struct MultipartReader::Impl {
  httplib::Server server;
  std::thread listener;
  std::unique_ptr<httplib::Client> client;
  // Filled by the handler; the client waits for the answer, so no lock is needed.
  ReadBackParts parts;
  bool multipart = false;
};

MultipartReader::MultipartReader() : _Impl(std::make_unique<Impl>()) {
  Impl& impl = *_Impl;
  impl.server.Post("/", [&impl](const httplib::Request& request, httplib::Response& response) {
    for (const auto& [name, file] : request.files)
      impl.parts.emplace(name, ReadBackPart{file.content, file.filename, file.content_type});
    impl.multipart = request.is_multipart_form_data();
    response.status = 200;
  });
  // Head and body go out in separate writes: without these, Nagle's algorithm and delayed ACKs
  // hold each exchange back for some 40 ms.
  impl.server.set_tcp_nodelay(true);
  // One connection at a time comes: one worker thread, not one per processor.
  impl.server.new_task_queue = [] { return new httplib::ThreadPool(1); };
  const int port = impl.server.bind_to_any_port("127.0.0.1");
  impl.listener = std::thread([&impl] { impl.server.listen_after_bind(); });
  impl.client = std::make_unique<httplib::Client>("127.0.0.1", port);
  impl.client->set_keep_alive(true);
  impl.client->set_tcp_nodelay(true);
}

MultipartReader::~MultipartReader() {
  _Impl->client.reset();
  _Impl->server.stop();
  _Impl->listener.join();
}

ReadBackParts MultipartReader::read(const std::string& boundary, const std::string& body, bool* ok) {
  _Impl->parts.clear();
  _Impl->multipart = false;
  const auto result = _Impl->client->Post("/", body, "multipart/form-data; boundary=" + boundary);
  if (ok) *ok = _Impl->multipart && result && result->status == 200;
  return std::move(_Impl->parts);
}

ReadBackParts ReadBackMultipart(const std::string& boundary, const std::string& body, bool* ok) {
  MultipartReader reader;
  return reader.read(boundary, body, ok);
}
