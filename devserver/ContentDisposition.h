#pragma once
#include <string>

namespace devserver {

// The Content-Disposition value of a download that keeps the stored file's name: a plain ASCII
// "filename" for old clients and the exact UTF-8 name in "filename*". Quotes, backslashes, control
// characters and line ends never reach the header.
std::string attachmentDisposition(const std::string& fileName);

}  // namespace devserver
