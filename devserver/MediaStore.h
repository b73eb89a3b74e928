#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devserver/MediaItem.h"

namespace devserver {

// The media items on disk: <root>/<id>/meta.json and <root>/<id>/upload/<file name>. Items found
// in the folder at start-up are loaded, so a kept data folder survives a restart. Thread-safe.
//
// A store holds a shared lock on <root>/.lock while it lives. Uploads in progress are written to
// <root>/.incoming/upload-*; what a killed server left there is removed at start only when no
// other store holds the folder (the lock is free then), so a second server on the same folder
// never deletes the uploads the first one is receiving.
class MediaStore {
 public:
  explicit MediaStore(std::filesystem::path root);
  ~MediaStore();
  MediaStore(const MediaStore&) = delete;
  MediaStore& operator=(const MediaStore&) = delete;

  // A fresh path below the root where an upload in progress is written.
  std::filesystem::path incomingPath();
  // Gives the item a new id and moves the received file into its folder; throws on disk errors.
  MediaItem add(MediaItem item, const std::filesystem::path& receivedFile);
  // Updates an item of the community; none when the community has no such item.
  std::optional<MediaItem> edit(const std::string& communityId, const std::string& id, const std::string& mediaType,
                                const std::string& title, const std::string& description, bool published);

  std::vector<MediaItem> all() const;
  std::optional<MediaItem> find(const std::string& id) const;

 private:
  void save(const MediaItem& item) const;
  void load();

  std::filesystem::path _Root;
  int _Lock = -1;  // the descriptor holding the shared lock on <root>/.lock
  mutable std::mutex _Mutex;
  std::vector<MediaItem> _Items;
  uint64_t _NextId = 10001;
};

// The client's file name reduced to its last path component ('/' or '\\'); none when that is
// empty, "." or "..", holds a control character, or is longer than 255 bytes.
std::optional<std::string> safeFileName(const std::string& clientName);

}  // namespace devserver
