// The multipart/form-data body of an upload: the file part first, the text fields after it.
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KOROmxTextStream.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>

#include "LUMPublishCommon/webclient/KORLUMFormEncoding.h"
#include "LUMPublishCommon/webclient/KORLUMMultipartBody.h"
#include "LUMPublishCommon/webclient/KORLUMParallelSearch.h"

namespace {

KORUnicodeString DispositionName(const KORUnicodeString& name) {
  return KORUnicodeString(KORLUMEscapeDispositionName(name.Utf8()));
}

// True when the content, placed after the CR LF that end its part's head, holds a delimiter line
// of its own ("--" and the boundary at a line start): a reader would end the part there, so the
// server would store the file cut short or the field with another value.
bool HoldsDelimiter(std::string_view content, const std::string& delimiter) {
  const std::string_view dashBoundary = std::string_view(delimiter).substr(2);  // without its CR LF
  return content.substr(0, dashBoundary.size()) == dashBoundary ||
         KORLUMContains(content, delimiter, KORLUMSearchSlices(content.size()));
}

// Opened file, closed on every path.
class OpenFile {
 public:
  explicit OpenFile(const KORUnicodeString& path) {
    if (KORFOpen(path, "rb", &_Handle) < 0) _Handle = nullptr;
  }
  ~OpenFile() {
    if (_Handle) KORFClose(_Handle);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  KORFileHandle get() const { return _Handle; }

 private:
  KORFileHandle _Handle = nullptr;
};

}  // namespace

HRESULT KORLUMBuildMultipartBody(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                                 const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& values,
                                 int& length, char*& body) {
  std::string why;
  return KORLUMBuildMultipartBody(boundary, filePath, names, values, length, body, why);
}

HRESULT KORLUMBuildMultipartBody(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                                 const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& values,
                                 int& length, char*& body, std::string& why) {
  if (values.Size() < names.Size()) {
    why = "fewer field values than names";
    return E_INVALIDARG;
  }
  const std::string delimiter = "\r\n--" + boundary.Utf8();
  for (int i = 1; i <= names.Size(); ++i)
    if (HoldsDelimiter(values[i].Utf8(), delimiter)) {
      why = "the value of the field \"" + names[i].Utf8() +
            "\" holds the delimiter line of the request body, so the server would read other fields than were meant";
      return E_FAIL;
    }
  const OpenFile file(filePath);
  if (!file.get()) {
    why = "the file " + filePath.Utf8() + " cannot be opened";
    return E_FAIL;
  }
  std::uint64_t fileSize = 0;
  if (KORFSize(file.get(), &fileSize) < 0) {
    why = "the size of the file " + filePath.Utf8() + " cannot be read";
    return E_FAIL;
  }
  if (fileSize == 0) {
    why = "the file " + filePath.Utf8() + " is empty; the server takes no empty file";
    return E_FAIL;
  }

  KORUnicodeString directory;
  KORUnicodeString fileName;
  KORSplitPath(filePath, directory, fileName);

  KOROmxTextStream head;
  head << "--" << boundary << "\r\n"
       << "Content-Disposition: form-data; name=\"userFile\"; filename=\"" << DispositionName(fileName) << "\"\r\n"
       << "Content-Type: application/octetstream\r\n"
       << "\r\n";
  KOROmxTextStream tail;
  tail << "\r\n";
  for (int i = 1; i <= names.Size(); ++i)
    tail << "--" << boundary << "\r\n"
         << "Content-Disposition: form-data; name=\"" << DispositionName(names[i]) << "\"\r\n"
         << "\r\n"
         << values[i] << "\r\n";
  tail << "--" << boundary << "--\r\n";
  KOROmxUTF8String headBytes;
  KOROmxUTF8String tailBytes;
  head.GetOutputUTF8(headBytes);
  tail.GetOutputUTF8(tailBytes);

  // The length is a 32-bit count: a body of 2 GiB or more is refused.
  const std::uint64_t total = headBytes.length() + fileSize + tailBytes.length();
  if (fileSize > static_cast<std::uint64_t>(INT_MAX) || total > static_cast<std::uint64_t>(INT_MAX)) {
    why = "the file " + filePath.Utf8() + " is too large: an upload takes less than 2 GiB";
    return E_FAIL;
  }

  // The file is read once, straight into the body, so it is held in memory once. Every byte of
  // the buffer is written (head, file, tail, terminating zero), so it needs no zero-filling.
  char* buffer = static_cast<char*>(::operator new(static_cast<std::size_t>(total) + 1, std::nothrow));
  if (!buffer) {
    length = static_cast<int>(total);
    body = nullptr;  // the caller treats a null body as a failure
    return S_OK;
  }
  char* at = buffer;
  std::memcpy(at, headBytes.asChar(), headBytes.length());
  at += headBytes.length();
  std::size_t read = 0;
  if (KORFRead(file.get(), at, static_cast<std::size_t>(fileSize), &read) < 0 || read != fileSize) {
    // A failed or short read (the file changed meanwhile) would send other bytes than the file's.
    ::operator delete(buffer);
    why = "the file " + filePath.Utf8() + " could not be read whole (did it change while it was read?)";
    return E_FAIL;
  }
  if (HoldsDelimiter(std::string_view(at, static_cast<std::size_t>(fileSize)), delimiter)) {
    ::operator delete(buffer);
    why = "the file " + filePath.Utf8() +
          " holds the delimiter line of the request body, so the server would store only the part before it";
    return E_FAIL;
  }
  at += fileSize;
  std::memcpy(at, tailBytes.asChar(), tailBytes.length());
  at[tailBytes.length()] = '\0';
  length = static_cast<int>(total);
  body = buffer;
  return S_OK;
}
