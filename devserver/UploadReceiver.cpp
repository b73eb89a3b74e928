/*
 * Receives a multipart upload piece by piece: onPartHeader decides what the current part is, and
 * onPartData sends the bytes that follow to the file, to a text field or nowhere. Problems are
 * recorded in flags instead of stopping the parser. Call finish before judging or moving the file.
 */
#include "devserver/UploadReceiver.h"

#include <system_error>

#include "devserver/MediaStore.h"

namespace devserver {

namespace {
constexpr size_t kFieldLimit = 1u << 20;

// Takes what follows the last dot: "a.tar.gz" gives "gz", and a name without a dot gives an empty
// text.
std::string extensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
}  // namespace

UploadReceiver::UploadReceiver(std::filesystem::path target, const ServerConfig& config)
    : _Target(std::move(target)), _Config(config) {}

UploadReceiver::~UploadReceiver() {
  if (_Out) std::fclose(_Out);
  if (_Owned) {
    std::error_code ec;
    std::filesystem::remove(_Target, ec);
  }
}

bool UploadReceiver::onPartHeader(const httplib::MultipartFormData& part) {
  if (part.name == "userFile" && !_HasFile) {
    _HasFile = true;
    _Part = Part::File;
    _ClientFileName = part.filename;
    _FileName = safeFileName(part.filename);
    if (_FileName) _Type = _Config.typeOfExtension(extensionOf(*_FileName));
    // Only a file that may be stored is written at all.
    if (_Type) {
      _Out = std::fopen(_Target.c_str(), "wb");
      // Ownership starts only with a successful open, so the destructor does not remove a file
      // this object failed to open.
      _Owned = _Out != nullptr;
      _WriteFailed = _Out == nullptr;
    }
    return true;
  }
  if (!part.filename.empty() || part.name == "userFile") {
    _Part = Part::Ignored;
    return true;
  }
  _Part = Part::Field;
  _FieldName = part.name;
  _Fields[_FieldName];  // an empty value is still a field
  return true;
}

bool UploadReceiver::onPartData(const char* data, size_t size) {
  switch (_Part) {
    case Part::File:
      // Counted even when nothing is written. With a limit of 10 and two chunks of 6 bytes, the
      // second brings the size to 12 and is not written.
      _FileSize += size;
      if (_Out && !tooLarge() && std::fwrite(data, 1, size, _Out) != size) _WriteFailed = true;
      return true;
    case Part::Field: {
      std::string& value = _Fields[_FieldName];
      if (value.size() + size > kFieldLimit) {
        _FieldTooLarge = true;
        return true;
      }
      value.append(data, size);
      return true;
    }
    default:
      return true;
  }
}

bool UploadReceiver::finish() {
  if (_Out) {
    // Buffered bytes may reach the disk only here, so closing can reveal a write error.
    if (std::fclose(_Out) != 0) _WriteFailed = true;
    _Out = nullptr;
  }
  return !_WriteFailed;
}

bool UploadReceiver::tooLarge() const {
  if (!_Type) return false;
  auto limit = _Type->limitBytes();
  return limit && _FileSize > *limit;
}

}  // namespace devserver
