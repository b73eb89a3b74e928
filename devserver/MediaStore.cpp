/*
 * Keeps the media items in a list in memory and mirrors each one to a numbered folder on disk. The
 * constructor takes the folder lock, clears leftovers and loads what it finds, which also sets the
 * next free id. After that an upload is written to a path from incomingPath and handed to add,
 * which moves it into place; edit rewrites only the metadata. One mutex guards the list and the
 * counter, and readers get copies.
 */
#include "devserver/MediaStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "devserver/RandomToken.h"

namespace devserver {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// storedPath is not written; fromJson derives it from the folder, so a data folder that was moved
// still loads.
json toJson(const MediaItem& item) {
  return {{"id_media", item.id},       {"community_id", item.communityId}, {"media_type", item.mediaType},
          {"file_name", item.fileName}, {"size", item.size},               {"title", item.title},
          {"description", item.description}, {"published", item.published}, {"uploader", item.uploader},
          {"uploaded_at", item.uploadedAt}, {"fields", item.fields}};
}

// Only the id must be present; other missing keys take defaults. A value of the wrong type throws,
// which load catches per item.
MediaItem fromJson(const json& j, const fs::path& folder) {
  MediaItem item;
  item.id = j.at("id_media").get<std::string>();
  item.communityId = j.value("community_id", "");
  item.mediaType = j.value("media_type", "");
  item.fileName = j.value("file_name", "");
  item.size = j.value("size", size_t{0});
  item.title = j.value("title", "");
  item.description = j.value("description", "");
  item.published = j.value("published", false);
  item.uploader = j.value("uploader", "");
  item.uploadedAt = j.value("uploaded_at", "");
  if (j.contains("fields") && j["fields"].is_object())
    item.fields = j["fields"].get<std::map<std::string, std::string>>();
  item.storedPath = (folder / "upload" / item.fileName).string();
  return item;
}

bool numeric(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}
}  // namespace

std::optional<std::string> safeFileName(const std::string& clientName) {
  // "C:\pics\a.png" becomes "a.png"; "pics/" leaves an empty name and gives none.
  size_t slash = clientName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? clientName : clientName.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return std::nullopt;
  // Taken as unsigned, UTF-8 bytes from 0x80 up pass; as signed chars they would be negative and
  // count as control characters.
  if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    return std::nullopt;
  return name;
}

MediaStore::MediaStore(fs::path root) : _Root(std::move(root)) {
  fs::create_directories(_Root / ".incoming");
  // The lock belongs to the open file, so close-on-exec keeps a child program from inheriting it
  // and holding it past this store's life.
  _Lock = ::open((_Root / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Alone on the folder, what a server that was killed mid-upload left in .incoming belongs to no
  // upload; with another server on it, those may be its uploads under way, and they stay.
  if (_Lock >= 0 && ::flock(_Lock, LOCK_EX | LOCK_NB) == 0) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(_Root / ".incoming", ec))
      if (entry.path().filename().string().starts_with("upload-")) fs::remove_all(entry.path(), ec);
  }
  // Turns the exclusive lock into a shared one, or, when the attempt above failed, waits until no
  // other store holds it exclusively.
  if (_Lock >= 0) ::flock(_Lock, LOCK_SH);  // held, shared with the other servers, while this one lives
  load();
}

MediaStore::~MediaStore() {
  if (_Lock >= 0) ::close(_Lock);
}

void MediaStore::load() {
  std::vector<std::pair<std::uint64_t, MediaItem>> found;
  for (const auto& entry : fs::directory_iterator(_Root)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_directory() || !numeric(name)) continue;
    // A folder number too large to count on from is no item of this store.
    std::uint64_t number = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The largest value is refused because number + 1 would wrap to 0.
    if (ec != std::errc() || end != name.data() + name.size() || number == UINT64_MAX) continue;
    // New items go past every numbered folder, read or not, so none lands in a damaged one.
    _NextId = std::max<uint64_t>(_NextId, number + 1);
    std::ifstream in(entry.path() / "meta.json");
    // Without exceptions, a missing or malformed file gives a discarded value and the folder is
    // skipped.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("id_media")) continue;
    try {
      MediaItem item = fromJson(j, entry.path());
      // Its id names the folder it is saved in again: one that differs is not this folder's item.
      if (item.id != name) continue;
      found.emplace_back(number, std::move(item));
    } catch (const std::exception&) {
      // An unreadable item is left alone on disk and not offered.
    }
  }
  // Directory order is unspecified; sorting by number rather than text puts 9999 before 10001.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [number, item] : found) _Items.push_back(std::move(item));
}

// The prefix is what the constructor's clean-up looks for, and lying below the root lets add move
// the file by a plain rename.
fs::path MediaStore::incomingPath() { return _Root / ".incoming" / randomToken("upload-"); }

void MediaStore::save(const MediaItem& item) const {
  fs::path folder = _Root / item.id;
  // Written aside and renamed, so a reader finds the old or the new metadata, not half of it. The
  // inner block closes the stream before the rename. The temporary name is fixed per item, so
  // callers hold the mutex.
  fs::path temp = folder / "meta.json.tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << toJson(item).dump(2);
    if (!out) throw std::runtime_error("cannot write the media metadata");
  }
  fs::rename(temp, folder / "meta.json");
}

// fileName must be a single path component, as safeFileName returns, since it is joined to the
// folder. The item joins the list only after its file and metadata are in place; a failure before
// that throws and its number is not given out again.
MediaItem MediaStore::add(MediaItem item, const fs::path& receivedFile) {
  std::lock_guard lock(_Mutex);
  item.id = std::to_string(_NextId++);
  fs::path folder = _Root / item.id;
  fs::create_directories(folder / "upload");
  fs::path stored = folder / "upload" / item.fileName;
  fs::rename(receivedFile, stored);
  item.storedPath = stored.string();
  save(item);
  _Items.push_back(item);
  return item;
}

std::optional<MediaItem> MediaStore::edit(const std::string& communityId, const std::string& id,
                                          const std::string& mediaType, const std::string& title,
                                          const std::string& description, bool published) {
  std::lock_guard lock(_Mutex);
  auto it = std::find_if(_Items.begin(), _Items.end(),
                         [&](const MediaItem& m) { return m.id == id && m.communityId == communityId; });
  if (it == _Items.end()) return std::nullopt;
  // An empty media type keeps the old one, while an empty title or description overwrites.
  if (!mediaType.empty()) it->mediaType = mediaType;
  it->title = title;
  it->description = description;
  it->published = published;
  save(*it);
  return *it;
}

std::vector<MediaItem> MediaStore::all() const {
  std::lock_guard lock(_Mutex);
  return _Items;
}

// Searches by id alone, unlike edit, which also matches the community.
std::optional<MediaItem> MediaStore::find(const std::string& id) const {
  std::lock_guard lock(_Mutex);
  for (const auto& m : _Items)
    if (m.id == id) return m;
  return std::nullopt;
}

}  // namespace devserver
