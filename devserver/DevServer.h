#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "devserver/Fault.h"
#include "devserver/MediaItem.h"
#include "devserver/Options.h"
#include "devserver/RecordedRequest.h"

namespace devserver {

// The development server: a CAS login server on 127.0.0.1 and a community server on 127.0.0.2
// (further community instances on 127.0.0.3 onwards), all running while the object lives.
class DevServer {
 public:
  // Starts both roles and returns when both listen; throws std::runtime_error when it cannot.
  explicit DevServer(Options options = {});
  // Stops both roles, waits for them and removes a temporary data folder.
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  std::string casUrl() const;        // "http://127.0.0.1:<port>/" ("https://" with TLS)
  std::string communityUrl() const;  // "http://127.0.0.2:<port>/", the first instance ("https://" with TLS)
  std::vector<std::string> communityUrls() const;  // every instance, the first one first
  std::string dataDir() const;

  std::vector<RecordedRequest> requests() const;
  size_t countRequests(const std::string& path) const;  // path without query, e.g. "/cas/login"
  void clearRequests();

  void setFault(const std::string& path, Fault fault);
  void clearFaults();

  std::vector<MediaItem> media(size_t instance = 0) const;
  // The session token of the user's latest session on the instance; empty when there is none.
  std::string tokenOfUser(const std::string& user, size_t instance = 0) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _Impl;
};

}  // namespace devserver
