#pragma once
#include <filesystem>
#include <string>

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return _Path; }
  std::string str() const { return _Path.string(); }
  // Writes a file below the directory and answers its full path.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path _Path;
};
