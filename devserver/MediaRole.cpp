/*
 * Connects the media addresses to the store and the page renderers. An upload is streamed into an
 * UploadReceiver, checked once the body has ended, and only then handed to MediaStore, which gives
 * it its id. The other handlers look an item up by the number in the path and answer with a page,
 * the stored bytes or JSON. API refusals carry errorcode and errormsg in the body, and many of
 * them go out with HTTP status 200, so a client has to read the body to tell success from failure.
 */
#include "devserver/MediaRole.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>

#include "devserver/ConnectionStream.h"
#include "devserver/ContentDisposition.h"
#include "devserver/KvmdStructure.h"
#include "devserver/MediaPage.h"
#include "devserver/RequestAuth.h"
#include "devserver/UploadReceiver.h"

namespace devserver {

namespace {
using nlohmann::ordered_json;
constexpr const char* kJson = "application/json;charset=UTF-8";

void answerJson(httplib::Response& res, int status, const ordered_json& body) {
  res.status = status;
  res.set_content(body.dump(), kJson);
}

// The HTTP status and the code in the body are separate: an unknown community is answered with
// status 200 and errorcode "404".
void answerError(httplib::Response& res, int status, const std::string& code, const std::string& message) {
  answerJson(res, status, {{"errorcode", code}, {"errormsg", message}});
}

// Reads and drops whatever of the request body is left, so the answer is not cut short by it.
void discardRestOfBody() {
  if (ConnectionStream* connection = ConnectionStream::current()) connection->discardBody();
}

std::string nowUtc() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  // gmtime_r fills the local struct, where plain gmtime would share one static buffer between
  // request threads.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A form value without the line end that a client may put after the last pair.
std::string formValue(const httplib::Request& req, const char* name) {
  std::string value = req.get_param_value(name);
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

constexpr const char* kHtml = "text/html;charset=UTF-8";
// Media pages show what others uploaded: nothing on them may load or run anything from elsewhere.
constexpr const char* kMediaPagePolicy = "default-src 'self'; img-src 'self' data:; base-uri 'none'";
// Larger product files are not converted for the preview: the answer would be too big for a page.
constexpr size_t kPreviewLimit = 200'000'000;

void notFound(httplib::Response& res) {
  res.status = 404;
  res.set_content("no such media", "text/plain");
}

void answerPage(httplib::Response& res, std::string html) {
  res.set_header("Content-Security-Policy", kMediaPagePolicy);
  res.set_content(std::move(html), kHtml);
}

// Streams a stored file; false when it cannot be opened.
bool sendStoredFile(const MediaItem& item, const std::string& type, httplib::Response& res) {
  // The stream is shared with the provider lambda because httplib calls that after this function
  // has returned; the last copy of the lambda closes the file.
  auto in = std::make_shared<std::ifstream>(item.storedPath, std::ios::binary);
  if (!*in) return false;
  res.set_header("X-Content-Type-Options", "nosniff");
  // httplib calls this repeatedly with the offset reached and the length still to send. Each call
  // sends at most 65,536 bytes, so a 150,000-byte file goes out as 65,536, 65,536 and 18,928. The
  // announced length is item.size; if the file on disk ends earlier, nothing is read and returning
  // false breaks off the transfer.
  res.set_content_provider(item.size, type, [in](size_t offset, size_t length, httplib::DataSink& sink) {
    std::vector<char> chunk(std::min<size_t>(length, 1u << 16));
    in->seekg(static_cast<std::streamoff>(offset));
    in->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (in->gcount() <= 0) return false;
    return sink.write(chunk.data(), static_cast<size_t>(in->gcount()));
  });
  return true;
}

ordered_json itemJson(const MediaItem& m) {
  return {{"id_media", m.id},       {"community_id", m.communityId}, {"media_type", m.mediaType},
          {"file_name", m.fileName}, {"size", m.size},               {"title", m.title},
          {"description", m.description}, {"published", m.published}, {"uploader", m.uploader},
          {"uploaded_at", m.uploadedAt}};
}
}  // namespace

// The handlers capture this and the members are references, so this object, the store, the
// sessions, the configuration and the viewer must stay alive and in place as long as the server
// can call them. The digits caught by each pattern reach the handlers as req.matches[1].
MediaRole::MediaRole(RoleServer& server, SessionStore& sessions, const ServerConfig& config, MediaStore& store,
                     const ViewerScripts& viewer)
    : _Sessions(sessions), _Config(config), _Store(store), _Viewer(viewer) {
  server.onPostStreamed("/api/media/addmedia/include_documents/true",
                        [this](const auto& req, auto& res, const auto& reader) { addMedia(req, res, reader); });
  server.onPost("/api/media/editmedia", [this](const auto& req, auto& res) { editMedia(req, res); });
  server.onGet("/api/media/list", [this](const auto& req, auto& res) { listMedia(req, res); });
  server.onGet("/media", [this](const auto& req, auto& res) { mediaPage(req, res); });
  server.onGet(R"(/media/(\d+))", [this](const auto& req, auto& res) { itemPage(req, res); });
  server.onGet(R"(/media/(\d+)/file)", [this](const auto& req, auto& res) { itemFile(req, res); });
  server.onGet(R"(/media/(\d+)/picture)", [this](const auto& req, auto& res) { itemPicture(req, res); });
  server.onGet(R"(/media/(\d+)/structure)", [this](const auto& req, auto& res) { itemStructure(req, res, false); });
  // The listing's thumbnails: the structure made small.
  server.onGet(R"(/media/(\d+)/summary)", [this](const auto& req, auto& res) { itemStructure(req, res, true); });
}

// The session and content type are checked before the receiver exists, so a refused request stores
// nothing. Where the body has not been read to its end, the rest is discarded before answering.
void MediaRole::addMedia(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
  auto session = sessionOfToken(req, _Sessions);
  if (!session) {
    discardRestOfBody();
    return answerError(res, 401, "401", "Not authenticated");
  }
  if (!req.is_multipart_form_data()) {
    discardRestOfBody();
    return answerError(res, 400, "400", "Expected multipart/form-data");
  }
  UploadReceiver upload(_Store.incomingPath(), _Config);
  bool parsed = reader([&](const httplib::MultipartFormData& part) { return upload.onPartHeader(part); },
                       [&](const char* data, size_t size) { return upload.onPartData(data, size); });
  // Called before the parse result is looked at, so the receiver is finished on the failure path
  // too. The outcome is kept in written and reported last, after the more specific reasons.
  bool written = upload.finish();
  if (!parsed) {
    discardRestOfBody();
    return answerError(res, 400, "400", "Malformed multipart body");
  }
  // A local copy, because operator[] below adds an empty entry for a name the client did not send.
  // The checks run in a fixed order and the first that fails is the one reported. They also guard
  // the code after them: fileName and mediaType are dereferenced below without another test.
  auto fields = upload.fields();
  if (!_Config.community(fields["community_id"])) return answerError(res, 200, "404", "Unknown community");
  if (!upload.hasFile()) return answerError(res, 200, "400", "No file uploaded");
  if (!upload.fileName()) return answerError(res, 200, "400", "Invalid file name");
  if (!upload.mediaType()) return answerError(res, 200, "415", "Unsupported file extension");
  if (upload.tooLarge()) return answerError(res, 200, "413", "File too large");
  if (upload.fileSize() == 0) return answerError(res, 200, "400", "Empty file");
  if (upload.fieldTooLarge()) return answerError(res, 200, "400", "Field too large");
  if (!written) return answerError(res, 500, "500", "Cannot store the file");

  MediaItem item;
  item.communityId = fields["community_id"];
  item.mediaType = upload.mediaType()->type;
  item.fileName = *upload.fileName();
  item.title = fields["title"];
  item.description = fields["description"];
  // Only "1" publishes an upload; a missing field leaves it unpublished.
  item.published = fields["published"] == "1";
  item.size = upload.fileSize();
  item.fields = fields;
  item.uploader = session->user;
  item.uploadedAt = nowUtc();
  try {
    // add returns the item with its new id, needed for the answer. release comes only after add
    // has succeeded, when the file has been moved to its place in the store.
    item = _Store.add(std::move(item), upload.path());
    upload.release();
  } catch (const std::exception&) {
    return answerError(res, 500, "500", "Cannot store the file");
  }
  answerJson(res, 200,
             {{"result", {{"mediaUploaded", {{"id_media", item.id}, {"media_type", item.mediaType}}},
                          {"message", "Media uploaded"}}}});
}

void MediaRole::editMedia(const httplib::Request& req, httplib::Response& res) {
  if (!sessionOfToken(req, _Sessions)) return answerError(res, 401, "401", "Not authenticated");
  std::string community = formValue(req, "community_id");
  if (!_Config.community(community)) return answerError(res, 200, "404", "Unknown community");
  std::string published = formValue(req, "published");
  std::optional<MediaItem> item;
  try {
    // Here any value but "0" counts as published, a missing one included, unlike in addMedia.
    item = _Store.edit(community, formValue(req, "id_media"), formValue(req, "media_type"), formValue(req, "title"),
                       formValue(req, "description"), published != "0");
  } catch (const std::exception&) {
    return answerError(res, 500, "500", "Cannot store the change");
  }
  // No item also means that the id exists but belongs to another community, as the store matches
  // both.
  if (!item) return answerError(res, 404, "404", "Unknown media");
  answerJson(res, 200, {{"result", {{"message", "Media updated"}}}});
}

// An empty or missing community_id lists the items of all communities, in the store's order.
void MediaRole::listMedia(const httplib::Request& req, httplib::Response& res) {
  std::string community = req.get_param_value("community_id");
  if (!community.empty() && !_Config.community(community)) return answerError(res, 200, "404", "Unknown community");
  ordered_json media = ordered_json::array();
  for (const auto& m : _Store.all())
    if (community.empty() || m.communityId == community) media.push_back(itemJson(m));
  answerJson(res, 200, {{"result", {{"media", media}}}});
}

void MediaRole::mediaPage(const httplib::Request&, httplib::Response& res) {
  answerPage(res, renderMediaList(_Store.all(), _Config, _Viewer));
}

void MediaRole::itemPage(const httplib::Request& req, httplib::Response& res) {
  auto item = _Store.find(req.matches[1]);
  if (!item) return notFound(res);
  answerPage(res, renderMediaItem(*item, _Config, _Viewer));
}

void MediaRole::itemFile(const httplib::Request& req, httplib::Response& res) {
  auto item = _Store.find(req.matches[1]);
  if (!item || !sendStoredFile(*item, "application/octet-stream", res)) return notFound(res);
  // Set only once the file could be opened, so a 404 answer does not carry an attachment name.
  res.set_header("Content-Disposition", attachmentDisposition(item->fileName));
}

void MediaRole::itemPicture(const httplib::Request& req, httplib::Response& res) {
  auto item = _Store.find(req.matches[1]);
  std::string type = item ? pictureType(*item) : std::string();
  // An item that is missing, has no picture type or cannot be opened gives the same 404. An empty
  // type is tested first, which also keeps a missing item from being dereferenced.
  if (type.empty() || !sendStoredFile(*item, type, res)) return notFound(res);
}

void MediaRole::itemStructure(const httplib::Request& req, httplib::Response& res, bool summary) {
  auto item = _Store.find(req.matches[1]);
  if (!item || !isProductFile(*item)) return answerJson(res, 404, {{"error", "This media item is no product file."}});
  // Decided from the recorded size before the file is read, for summaries as well. Exactly
  // 200,000,000 bytes still passes; 250,000,000 is refused with "250.00 MB" in the message.
  if (item->size > kPreviewLimit)
    return answerJson(res, 413, {{"error", "The file is too large to preview (" + megabytes(item->size) + ")."}});
  KvmdStructure structure = summary ? readKvmdSummary(item->storedPath) : readKvmdStructure(item->storedPath);
  // An empty json is the sign of failure, and error then says why.
  if (structure.json.empty()) return answerJson(res, 422, {{"error", structure.error}});
  res.set_content(std::move(structure.json), kJson);
}

}  // namespace devserver
