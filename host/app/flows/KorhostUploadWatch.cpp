#include "host/app/flows/KorhostUploadWatch.h"

#include <string_view>

#include "host/web/KORHttpUploadGate.h"

namespace {

// The file part of a multipart body: its name in the part's header and the length of its bytes,
// which end where the closing boundary begins. Nothing when the body is no multipart form.
KorhostUploadWatch::Upload ReadFilePart(std::string_view body) {
  KorhostUploadWatch::Upload upload;
  const size_t lineEnd = body.find("\r\n");
  if (!body.starts_with("--") || lineEnd == std::string_view::npos) return upload;
  const std::string_view boundary = body.substr(0, lineEnd);
  constexpr std::string_view key = "filename=\"";
  const size_t named = body.find(key);
  if (named == std::string_view::npos) return upload;
  const size_t nameStart = named + key.size();
  const size_t nameEnd = body.find('"', nameStart);
  const size_t contentStart = body.find("\r\n\r\n", nameStart);
  if (nameEnd == std::string_view::npos || contentStart == std::string_view::npos) return upload;
  upload.fileName = std::string(body.substr(nameStart, nameEnd - nameStart));
  const size_t next = body.find("\r\n" + std::string(boundary), contentStart + 4);
  if (next != std::string_view::npos) upload.fileBytes = next - (contentStart + 4);
  return upload;
}

}  // namespace

KorhostUploadWatch::KorhostUploadWatch(bool dryRun) {
  KORHttpUploadGate::Set([this, dryRun](const std::string& address, std::string_view body) {
    Upload upload = ReadFilePart(body);
    upload.address = address;
    upload.stopped = dryRun;
    _Uploads.push_back(std::move(upload));
    return !dryRun;
  });
}

KorhostUploadWatch::~KorhostUploadWatch() { KORHttpUploadGate::Set({}); }
