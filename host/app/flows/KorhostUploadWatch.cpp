#include "host/app/flows/KorhostUploadWatch.h"

#include <string_view>

#include "host/web/KORHttpUploadGate.h"

namespace {

// The file part of a multipart body: its name in the part's header and the length of its bytes,
// which end where the next delimiter begins (in a body still being written, after the pending
// bytes). Nothing when the body is no multipart form.
KorhostUploadWatch::Upload ReadFilePart(const KORHttpUploadGate::Body& body) {
  KorhostUploadWatch::Upload upload;
  const std::string_view head = body.ready;
  const size_t lineEnd = head.find("\r\n");
  if (!head.starts_with("--") || lineEnd == std::string_view::npos) return upload;
  const std::string delimiter = "\r\n" + std::string(head.substr(0, lineEnd));
  constexpr std::string_view key = "filename=\"";
  const size_t named = head.find(key);
  if (named == std::string_view::npos) return upload;
  const size_t nameStart = named + key.size();
  const size_t nameEnd = head.find('"', nameStart);
  const size_t contentStart = head.find("\r\n\r\n", nameStart);
  if (nameEnd == std::string_view::npos || contentStart == std::string_view::npos) return upload;
  upload.fileName = std::string(head.substr(nameStart, nameEnd - nameStart));
  const size_t inHead = head.size() - (contentStart + 4);
  if (body.pending == 0) {
    const size_t next = head.find(delimiter, contentStart + 4);
    if (next != std::string_view::npos) upload.fileBytes = next - (contentStart + 4);
  } else if (const size_t next = body.rest.find(delimiter); next != std::string_view::npos) {
    upload.fileBytes = inHead + body.pending + next;
  }
  return upload;
}

}  // namespace

KorhostUploadWatch::KorhostUploadWatch(bool dryRun) {
  KORHttpUploadGate::Set([this, dryRun](const std::string& address, const KORHttpUploadGate::Body& body) {
    Upload upload = ReadFilePart(body);
    upload.address = address;
    upload.stopped = dryRun;
    _Uploads.push_back(std::move(upload));
    return !dryRun;
  });
}

KorhostUploadWatch::~KorhostUploadWatch() { KORHttpUploadGate::Set({}); }
