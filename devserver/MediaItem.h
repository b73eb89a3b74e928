#pragma once
#include <cstddef>
#include <map>
#include <string>

namespace devserver {

struct MediaItem {
  std::string id, communityId, mediaType, fileName, storedPath, title, description;
  bool published = false;
  size_t size = 0;
  std::map<std::string, std::string> fields;  // every text field of the upload
  std::string uploader;
  std::string uploadedAt;  // UTC, ISO 8601
};

}  // namespace devserver
