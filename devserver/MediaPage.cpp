/*
 * Builds the HTML of the media list and of a single item's page. Both renderers put together table
 * rows from small cell helpers, which escape the text they are given, and pass the finished
 * content through mediaPage into one shared template. The file name's extension alone decides
 * whether an item gets a picture, a product preview or neither. Previews are not embedded: the
 * markup only carries addresses under /media/<id>/, which the browser side asks for later.
 */
#include "devserver/MediaPage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <set>

#include "devserver/HtmlEscape.h"
#include "devserver/PageTemplate.h"
#include "devserver/page/PageFiles.h"

namespace devserver {

namespace {
// Takes what follows the last dot, in lower case: "Part.v2.KVMD" gives "kvmd", a name without a
// dot gives an empty string. The lambda takes unsigned char because tolower is undefined for
// negative char values.
std::string extensionOf(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Deferred scripts run in document order, so three.min.js has run before OrbitControls.js starts.
// The controls are optional; without an available viewer neither tag is written.
std::string viewerScripts(const ViewerScripts& viewer) {
  if (!viewer.available()) return "";
  std::string tags = "<script src=\"/static/three.min.js\" defer></script>\n";
  if (!viewer.orbitControls.empty()) tags += "<script src=\"/static/OrbitControls.js\" defer></script>\n";
  return tags;
}

// The title is escaped here but the content is passed on as markup, so callers must have escaped
// every value inside it.
std::string mediaPage(const std::string& title, const std::string& content, const ViewerScripts& viewer) {
  return fillTemplate(page::kMediaHtml,
                      {{"TITLE", htmlEscape(title)}, {"VIEWER_SCRIPTS", viewerScripts(viewer)}, {"CONTENT", content}});
}

// Falls back to the bare id when the configuration does not know the community. The result is
// plain text, still to be escaped by cell.
std::string communityName(const std::string& id, const ServerConfig& config) {
  const Community* c = config.community(id);
  return c ? c->name + " (" + id + ")" : id;
}

std::string cell(const std::string& text) { return "<td>" + htmlEscape(text) + "</td>"; }
// Only the name is escaped; cellHtml must already be a complete <td> element.
std::string row(const std::string& name, const std::string& cellHtml) {
  return "<tr><th>" + htmlEscape(name) + "</th>" + cellHtml + "</tr>\n";
}

// The browser writes it in the reader's local form; the text is the UTC time for readers without script.
std::string timeCell(const std::string& utc) {
  return "<td><time datetime=\"" + htmlEscape(utc) + "\">" + htmlEscape(utc) + "</time></td>";
}

// The tooltip keeps the exact byte count that the rounded megabytes lose.
std::string sizeCell(size_t bytes) {
  return "<td class=\"size\" title=\"" + std::to_string(bytes) + " bytes\">" + htmlEscape(megabytes(bytes)) + "</td>";
}

std::string itemPath(const MediaItem& m) { return "/media/" + htmlEscape(m.id); }

// A product file's image gets no src, since its summary is JSON and not a picture; the address
// goes into data-structure instead. The list uses /summary, the item page the full /structure.
std::string thumbnail(const MediaItem& m) {
  if (!pictureType(m).empty())
    return "<img class=\"thumb\" loading=\"lazy\" alt=\"\" src=\"" + itemPath(m) + "/picture\">";
  if (isProductFile(m))
    return "<img class=\"thumb model-thumb\" alt=\"\" data-structure=\"" + itemPath(m) + "/summary\">";
  return "";
}

// Without a viewer the canvas gives way to the text saying what is missing, while the structure
// tree and the data address stay, so the tree does not depend on the 3D scripts.
std::string preview(const MediaItem& m, const ViewerScripts& viewer) {
  if (!pictureType(m).empty())
    return "<p><img class=\"picture\" alt=\"" + htmlEscape(m.fileName) + "\" src=\"" + itemPath(m) + "/picture\"></p>\n";
  if (!isProductFile(m)) return "";
  std::string view = viewer.available() ? "<canvas></canvas>" : "<p class=\"note\">" + htmlEscape(viewer.missing) + "</p>";
  return "<section class=\"preview\" data-state=\"loading\" data-structure=\"" + itemPath(m) +
         "/structure\">\n<div class=\"tree\"><h2>Structure</h2></div>\n<div>" + view +
         "<p class=\"preview-status\"></p></div>\n</section>\n";
}
// The upload's form fields a person reads, with labels; a field's value "1" or "true" reads "yes".
struct FieldLabel {
  const char* name;
  const char* label;
  bool yesNo;
};
constexpr FieldLabel kFieldLabels[] = {
    {"category_id", "Category", false},
    {"download_original_file", "Original file offered for download", true},
    {"is_illustration", "Shown as an illustration", true},
    {"id_media_panel", "Media panel", false},
};

// Keeps a labelled field out of the details table in renderMediaItem, where it would otherwise
// appear a second time.
bool hasLabel(const std::string& field) {
  return std::any_of(std::begin(kFieldLabels), std::end(kFieldLabels), [&](const FieldLabel& f) { return field == f.name; });
}

// An empty yes/no value reads "no"; an unexpected one such as "2" is shown as it came rather than
// forced into either answer.
std::string readableValue(const std::string& value, bool yesNo) {
  if (!yesNo) return value;
  if (value == "1" || value == "true") return "yes";
  if (value == "0" || value == "false" || value.empty()) return "no";
  return value;
}

std::string typeCell(const std::string& type, const ServerConfig& config) {
  const std::string label = config.typeLabel(type);
  if (label == type) return cell(type);
  return "<td title=\"" + htmlEscape(type) + "\">" + htmlEscape(label) + "</td>";
}

}  // namespace

std::string megabytes(size_t bytes) {
  if (bytes == 0) return "0 MB";
  // Below 5000 bytes two decimals would round to "0.00 MB", as 4999 bytes is 0.004999. From 5000
  // on the number is at least 0.01.
  if (bytes < 5000) return "< 0.01 MB";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

bool isProductFile(const MediaItem& item) { return extensionOf(item.fileName) == "kvmd"; }

std::string pictureType(const MediaItem& item) {
  std::string ext = extensionOf(item.fileName);
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "bmp") return "image/bmp";
  if (ext == "webp") return "image/webp";
  return "";  // never svg: it would run script on this origin
}

std::string renderMediaList(const std::vector<MediaItem>& items, const ServerConfig& config,
                            const ViewerScripts& viewer) {
  std::string rows;
  for (const auto& m : items) {
    rows += "<tr><td><a href=\"" + itemPath(m) + "\">" + htmlEscape(m.id) + "</a></td><td>" + thumbnail(m) + "</td>" +
            cell(communityName(m.communityId, config)) + typeCell(m.mediaType, config) + cell(m.fileName) + sizeCell(m.size) +
            cell(m.title) + cell(m.published ? "yes" : "no") + cell(m.uploader) + timeCell(m.uploadedAt) + "</tr>\n";
  }
  // The colspan must equal the number of header cells below, which is also the number of cells in
  // each item row.
  if (items.empty()) rows = "<tr><td colspan=\"10\">Nothing has arrived yet.</td></tr>\n";
  return mediaPage("Media",
              "<table class=\"listing\">\n<tr><th>Id</th><th>Preview</th><th>Community</th><th>Type</th><th>File</th><th>Size</th>"
              "<th>Title</th><th>Published</th><th>Uploader</th><th>Arrived</th></tr>\n" +
                  rows + "</table>\n",
              viewer);
}

// The title, description and published rows come from the item itself, which an edit changes;
// m.fields keeps the values of the upload. That is why those names are left out of the details.
std::string renderMediaItem(const MediaItem& m, const ServerConfig& config, const ViewerScripts& viewer) {
  std::string rows = row("Community", cell(communityName(m.communityId, config))) + row("Type", typeCell(m.mediaType, config)) +
                     row("File", "<td><a href=\"" + itemPath(m) + "/file\">" + htmlEscape(m.fileName) + "</a></td>") +
                     row("Size", sizeCell(m.size)) + row("Title", cell(m.title)) +
                     row("Description", cell(m.description)) + row("Published", cell(m.published ? "yes" : "no")) +
                     row("Uploader", cell(m.uploader)) + row("Arrived", timeCell(m.uploadedAt));
  // Follows the order of kFieldLabels, not of the map, and skips fields that the upload did not
  // have.
  for (const FieldLabel& f : kFieldLabels) {
    auto it = m.fields.find(f.name);
    if (it != m.fields.end()) rows += row(f.label, cell(readableValue(it->second, f.yesNo)));
  }
  // Fields without a label, as they arrived, folded away for whoever checks what a client sent.
  static const std::set<std::string> shown = {"community_id", "title", "description", "published"};
  std::string other;
  for (const auto& [name, value] : m.fields)
    if (!shown.count(name) && !hasLabel(name))
      other += "<tr><th><code>" + htmlEscape(name) + "</code></th>" + cell(value) + "</tr>\n";
  const std::string details = other.empty() ? ""
                                            : "<details class=\"fields\"><summary>Details: other fields of the upload</summary>\n"
                                              "<table>\n" + other + "</table>\n</details>\n";
  return mediaPage("Media " + m.id,
              "<p><a href=\"/media\">All media</a></p>\n" + preview(m, viewer) + "<table>\n" + rows + "</table>\n" +
                  details,
              viewer);
}

}  // namespace devserver
