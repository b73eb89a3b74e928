#pragma once
#include <filesystem>
#include <string>

namespace devserver {

// The server's data folder: the given one (created when missing, kept), or a fresh temporary one
// that is removed with everything in it when this object goes.
class DataFolder {
 public:
  explicit DataFolder(const std::string& path);
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  const std::filesystem::path& path() const { return _Path; }

 private:
  std::filesystem::path _Path;
  bool _Temporary = false;
};

}  // namespace devserver
