#pragma once
#include <map>
#include <memory>
#include <string>

// A part of a multipart/form-data body as an independent reader sees it.
struct ReadBackPart {
  std::string content;
  std::string filename;
  std::string contentType;
};

using ReadBackParts = std::multimap<std::string, ReadBackPart>;

// A loopback httplib server (port 0) that reads posted bodies with its own multipart parser.
// One reader serves any number of bodies over one kept-alive connection.
class MultipartReader {
 public:
  MultipartReader();
  ~MultipartReader();
  MultipartReader(const MultipartReader&) = delete;
  MultipartReader& operator=(const MultipartReader&) = delete;

  // The parts httplib found, by part name; `ok` is false when the server did not accept the body.
  ReadBackParts read(const std::string& boundary, const std::string& body, bool* ok);

 private:
  struct Impl;
  std::unique_ptr<Impl> _Impl;
};

// One body through a reader of its own.
ReadBackParts ReadBackMultipart(const std::string& boundary, const std::string& body, bool* ok);
