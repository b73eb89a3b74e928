/*
 * Puts the file part first, then one part per field in the given order, and ends with the closing
 * boundary. Field names are escaped, so a"b becomes a%22b; the file name and the values go in
 * unchanged, so callers must pass the file name as it is sent.
 */
#include "tests/webclient/ExpectedMultipart.h"

std::string ExpectedDispositionName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

std::string ExpectedMultipart(const std::string& boundary, const std::string& sentFileName, const std::string& fileBytes,
                              const Fields& fields) {
  std::string body = "--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"userFile\"; filename=\"" + sentFileName + "\"\r\n";
  body += "Content-Type: application/octetstream\r\n\r\n";
  body += fileBytes;
  body += "\r\n";
  for (const auto& [name, value] : fields) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + ExpectedDispositionName(name) + "\"\r\n\r\n";
    body += value + "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}
