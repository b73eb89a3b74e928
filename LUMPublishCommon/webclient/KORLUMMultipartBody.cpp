// The multipart/form-data body of an upload: the file part first, the text fields after it.
#include "LUMPublishCommon/webclient/KORLUMMultipartBody.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>

#include <LUMPublishCommon/platform/KOROmxTextStream.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>

#include "LUMPublishCommon/webclient/KORLUMFormEncoding.h"
#include "LUMPublishCommon/webclient/KORLUMParallelSearch.h"

namespace {

KORUnicodeString DispositionName(const KORUnicodeString& name) {
  return KORUnicodeString(KORLUMEscapeDispositionName(name.Utf8()));
}

// The delimiter line without the CR LF before it: content that begins with it ends its part at once.
std::string_view DashBoundary(const std::string& delimiter) { return std::string_view(delimiter).substr(2); }

// True when the content, placed after the CR LF that end its part's head, holds a delimiter line
// of its own ("--" and the boundary at a line start): a reader would end the part there, so the
// server would store the file cut short or the field with another value.
bool HoldsDelimiter(std::string_view content, const std::string& delimiter) {
  return content.starts_with(DashBoundary(delimiter)) ||
         KORLUMContains(content, delimiter, KORLUMSearchSlices(content.size()));
}

}  // namespace

KORLUMMultipartBody::~KORLUMMultipartBody() {
  ::operator delete(_Buffer);
  CloseFile();
}

void KORLUMMultipartBody::CloseFile() {
  if (_File) KORFClose(_File);
  _File = nullptr;
}

HRESULT KORLUMMultipartBody::Prepare(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                                     const KORListValKORUnicodeString& names,
                                     const KORListValKORUnicodeString& values) {
  _FilePath = filePath.Utf8();
  if (values.Size() < names.Size()) {
    _Why = "fewer field values than names";
    return E_INVALIDARG;
  }
  _Delimiter = "\r\n--" + boundary.Utf8();
  for (int i = 1; i <= names.Size(); ++i)
    if (HoldsDelimiter(values[i].Utf8(), _Delimiter)) {
      _Why = "the value of the field \"" + names[i].Utf8() +
             "\" holds the delimiter line of the request body, so the server would read other fields than were meant";
      return E_FAIL;
    }
  if (KORFOpen(filePath, "rb", &_File) < 0) {
    _File = nullptr;
    _Why = "the file " + _FilePath + " cannot be opened";
    return E_FAIL;
  }
  if (KORFSize(_File, &_FileSize) < 0) {
    _Why = "the size of the file " + _FilePath + " cannot be read";
    return E_FAIL;
  }
  if (_FileSize == 0) {
    _Why = "the file " + _FilePath + " is empty; the server takes no empty file";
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
  const std::uint64_t total = headBytes.length() + _FileSize + tailBytes.length();
  if (_FileSize > static_cast<std::uint64_t>(INT_MAX) || total > static_cast<std::uint64_t>(INT_MAX)) {
    _Why = "the file " + _FilePath + " is too large: an upload takes less than 2 GiB";
    return E_FAIL;
  }
  _Length = static_cast<int>(total);
  _FileOffset = headBytes.length();

  // Every byte of the buffer is written (head, file, tail, terminating zero), so it needs no
  // zero-filling; the file's bytes go straight into their place, so the file is held once.
  _Buffer = static_cast<char*>(::operator new(static_cast<std::size_t>(total) + 1, std::nothrow));
  if (!_Buffer) return S_OK;  // the caller treats a null body as a failure
  std::memcpy(_Buffer, headBytes.asChar(), headBytes.length());
  char* const after = _Buffer + _FileOffset + _FileSize;
  std::memcpy(after, tailBytes.asChar(), tailBytes.length());
  after[tailBytes.length()] = '\0';
  return S_OK;
}

int KORLUMMultipartBody::Fill(char* at, std::uint64_t count) {
  char* const file = _Buffer + _FileOffset;
  _Failed = _Failed || !_File || at != file + _Filled || count > _FileSize - _Filled;
  std::size_t read = 0;
  const bool wasFailed = _Failed;
  _Failed = _Failed || KORFRead(_File, at, static_cast<std::size_t>(count), &read) < 0 || read != count;
  if (_Failed && !wasFailed)
    _Why = "the file " + _FilePath + " could not be read whole (did it change while it was sent?)";
  if (_Failed) return 1;
  // A delimiter may straddle the end of the bytes checked before: their last bytes are looked at again.
  const std::uint64_t back = std::min<std::uint64_t>(_Filled, _Delimiter.size() - 1);
  const std::string_view fresh(at - back, static_cast<std::size_t>(back + count));
  const std::string_view start = DashBoundary(_Delimiter);
  const bool startChecked = _Filled >= start.size();
  _Filled += count;
  _Failed = KORLUMContains(fresh, _Delimiter, KORLUMSearchSlices(fresh.size())) ||
            (!startChecked && _Filled >= start.size() && std::string_view(file, start.size()) == start);
  if (_Failed)
    _Why = "the file " + _FilePath +
           " holds the delimiter line of the request body, so the server would store only the part before it";
  return _Failed ? 1 : 0;
}

bool KORLUMMultipartBody::FillAll() { return _Buffer && Fill(_Buffer + _FileOffset, _FileSize) == 0; }

char* KORLUMMultipartBody::Release() {
  CloseFile();
  char* buffer = _Buffer;
  _Buffer = nullptr;
  return buffer;
}

HRESULT KORLUMBuildMultipartBody(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                                 const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& values,
                                 int& length, char*& body) {
  KORLUMMultipartBody built;
  const HRESULT hr = built.Prepare(boundary, filePath, names, values);
  if (hr < 0) return hr;
  if (!built.Data()) {
    length = built.Length();
    body = nullptr;
    return S_OK;
  }
  if (!built.FillAll()) return E_FAIL;
  length = built.Length();
  body = built.Release();
  return S_OK;
}
