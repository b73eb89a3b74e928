#pragma once
#include <map>
#include <string>

// A part of a multipart/form-data body as an independent reader sees it.
struct ReadBackPart {
  std::string content;
  std::string filename;
  std::string contentType;
};

// Posts the bytes to a loopback httplib server (port 0) and answers the parts its own
// multipart parser found, by part name; `ok` is false when the server did not accept the body.
std::multimap<std::string, ReadBackPart> ReadBackMultipart(const std::string& boundary, const std::string& body,
                                                           bool* ok);
