#pragma once
#include <httplib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "devserver/ServerConfig.h"

namespace devserver {

// Takes the parts of a multipart upload from httplib's parser: the file part "userFile" goes
// straight to a file on disk (never all in memory), text fields are kept. The file is removed
// again unless it was taken over.
class UploadReceiver {
 public:
  UploadReceiver(std::filesystem::path target, const ServerConfig& config);
  ~UploadReceiver();
  UploadReceiver(const UploadReceiver&) = delete;
  UploadReceiver& operator=(const UploadReceiver&) = delete;

  bool onPartHeader(const httplib::MultipartFormData& part);
  bool onPartData(const char* data, size_t size);
  // Completes the file; false when it could not be written.
  bool finish();

  bool hasFile() const { return _HasFile; }
  const std::string& clientFileName() const { return _ClientFileName; }
  std::optional<std::string> fileName() const { return _FileName; }  // the safe name, if any
  const MediaTypeConfig* mediaType() const { return _Type; }
  uint64_t fileSize() const { return _FileSize; }
  bool tooLarge() const;
  bool fieldTooLarge() const { return _FieldTooLarge; }
  const std::map<std::string, std::string>& fields() const { return _Fields; }
  const std::filesystem::path& path() const { return _Target; }
  // The caller now owns the file (moved away); it is no longer removed.
  void release() { _Owned = false; }

 private:
  enum class Part { None, File, Field, Ignored };

  std::filesystem::path _Target;
  const ServerConfig& _Config;
  std::FILE* _Out = nullptr;
  bool _Owned = false;
  bool _WriteFailed = false;
  Part _Part = Part::None;
  std::string _FieldName;
  bool _HasFile = false;
  std::string _ClientFileName;
  std::optional<std::string> _FileName;
  const MediaTypeConfig* _Type = nullptr;
  uint64_t _FileSize = 0;
  bool _FieldTooLarge = false;
  std::map<std::string, std::string> _Fields;
};

}  // namespace devserver
