#pragma once
#include <httplib.h>

#include "devserver/MediaStore.h"
#include "devserver/RoleServer.h"
#include "devserver/ServerConfig.h"
#include "devserver/SessionStore.h"
#include "devserver/ViewerScripts.h"

namespace devserver {

// The community's media requests: upload (multipart), edit (form), the listing API and pages with
// their previews.
class MediaRole {
 public:
  MediaRole(RoleServer& server, SessionStore& sessions, const ServerConfig& config, MediaStore& store,
            const ViewerScripts& viewer);

 private:
  void addMedia(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
  void editMedia(const httplib::Request& req, httplib::Response& res);
  void listMedia(const httplib::Request& req, httplib::Response& res);
  void mediaPage(const httplib::Request& req, httplib::Response& res);
  void itemPage(const httplib::Request& req, httplib::Response& res);
  void itemFile(const httplib::Request& req, httplib::Response& res);
  void itemPicture(const httplib::Request& req, httplib::Response& res);
  // The whole structure for the item page's preview, or with `summary` a small one for a thumbnail.
  void itemStructure(const httplib::Request& req, httplib::Response& res, bool summary);

  SessionStore& _Sessions;
  const ServerConfig& _Config;
  MediaStore& _Store;
  const ViewerScripts& _Viewer;
};

}  // namespace devserver
