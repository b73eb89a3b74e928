/*
 * Settles the data folder at construction and deletes it at destruction only when it is the
 * temporary one made here.
 */
#include "devserver/DataFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace devserver {

DataFolder::DataFolder(const std::string& path) {
  if (!path.empty()) {
    // The error code goes unread because the directory check decides: an existing folder passes, a
    // plain file of that name throws.
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!std::filesystem::is_directory(path)) throw std::runtime_error("cannot create the data folder " + path);
    _Path = std::filesystem::absolute(path);
    return;
  }
  // mkdtemp writes the final name over the X characters, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "devserver-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary data folder");
  _Path = pattern;
  _Temporary = true;
}

DataFolder::~DataFolder() {
  if (!_Temporary) return;
  std::error_code ec;
  std::filesystem::remove_all(_Path, ec);
}

}  // namespace devserver
