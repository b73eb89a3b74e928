#include "devserver/MediaPage.h"

#include "devserver/HtmlEscape.h"

namespace devserver {

namespace {
std::string page(const std::string& title, const std::string& content) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n<title>" + htmlEscape(title) +
         "</title>\n<style>body{font-family:sans-serif}td,th{padding:2px 8px;text-align:left}</style>\n"
         "</head>\n<body>\n<h1>" + htmlEscape(title) + "</h1>\n" + content + "</body>\n</html>\n";
}

std::string communityName(const std::string& id, const ServerConfig& config) {
  const Community* c = config.community(id);
  return c ? c->name + " (" + id + ")" : id;
}

std::string cell(const std::string& text) { return "<td>" + htmlEscape(text) + "</td>"; }
}  // namespace

std::string renderMediaList(const std::vector<MediaItem>& items, const ServerConfig& config) {
  std::string rows;
  for (const auto& m : items) {
    rows += "<tr><td><a href=\"/media/" + htmlEscape(m.id) + "\">" + htmlEscape(m.id) + "</a></td>" +
            cell(communityName(m.communityId, config)) + cell(m.mediaType) + cell(m.fileName) +
            cell(std::to_string(m.size)) + cell(m.title) + cell(m.description) + cell(m.published ? "yes" : "no") +
            cell(m.uploader) + cell(m.uploadedAt) + "</tr>\n";
  }
  if (items.empty()) rows = "<tr><td colspan=\"10\">Nothing has arrived yet.</td></tr>\n";
  return page("Media", "<table>\n<tr><th>Id</th><th>Community</th><th>Type</th><th>File</th><th>Bytes</th>"
                       "<th>Title</th><th>Description</th><th>Published</th><th>Uploader</th><th>Arrived</th></tr>\n" +
                           rows + "</table>\n");
}

std::string renderMediaItem(const MediaItem& m, const ServerConfig& config) {
  std::string rows = "<tr><th>Community</th>" + cell(communityName(m.communityId, config)) + "</tr>\n" +
                     "<tr><th>Type</th>" + cell(m.mediaType) + "</tr>\n" +
                     "<tr><th>File</th><td><a href=\"/media/" + htmlEscape(m.id) + "/file\">" +
                     htmlEscape(m.fileName) + "</a></td></tr>\n" + "<tr><th>Bytes</th>" +
                     cell(std::to_string(m.size)) + "</tr>\n" + "<tr><th>Title</th>" + cell(m.title) + "</tr>\n" +
                     "<tr><th>Description</th>" + cell(m.description) + "</tr>\n" + "<tr><th>Published</th>" +
                     cell(m.published ? "yes" : "no") + "</tr>\n" + "<tr><th>Uploader</th>" + cell(m.uploader) +
                     "</tr>\n" + "<tr><th>Arrived</th>" + cell(m.uploadedAt) + "</tr>\n";
  for (const auto& [name, value] : m.fields) rows += "<tr><th>" + htmlEscape(name) + "</th>" + cell(value) + "</tr>\n";
  return page("Media " + m.id, "<p><a href=\"/media\">All media</a></p>\n<table>\n" + rows + "</table>\n");
}

}  // namespace devserver
