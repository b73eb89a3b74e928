#pragma once
#include <cstdint>
#include <string>

#include <LUMPublishCommon/platform/KORHttpBodyFiller.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORResult.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// A multipart/form-data body in one buffer: the file part ("userFile", its last path component as
// file name, "application/octetstream"), then one part per field (values matched to names by
// position), then the closing delimiter. It is laid out first, with room for the file's bytes,
// which are then read once, straight into their place: all at once, or block by block while the
// request already sends the bytes before them (KORHttpBodyFiller). The buffer (operator new
// storage, freed with operator delete) has a zero byte after the body's Length() bytes.
class KORLUMMultipartBody final : public KORHttpBodyFiller {
 public:
  KORLUMMultipartBody() = default;
  ~KORLUMMultipartBody();  // frees a buffer not released and closes the file
  KORLUMMultipartBody(const KORLUMMultipartBody&) = delete;
  KORLUMMultipartBody& operator=(const KORLUMMultipartBody&) = delete;

  // Opens the file and lays the body out around the room for its bytes. E_FAIL when the file
  // cannot be opened or its size read, is empty, the body would be 2 GiB or more, or a value holds
  // a delimiter line of the boundary (the server would read another part than was meant); E_INVALIDARG
  // with fewer values than names. S_OK with a null Data() and the length set when no memory is
  // obtained for the body.
  HRESULT Prepare(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                  const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& values);

  char* Data() const { return _Buffer; }
  int Length() const { return _Length; }
  std::uint64_t FileOffset() const { return _FileOffset; }  // where the file's bytes go
  std::uint64_t FileSize() const { return _FileSize; }

  // Reads the file's next `count` bytes into `at`, their place in the body. Non-zero, from then on
  // for good, when the read fails or comes short (the file changed meanwhile: other bytes than the
  // file's would be sent) or the file's bytes so far hold a delimiter line of the boundary.
  int Fill(char* at, std::uint64_t count) override;
  // All of the file's bytes at once; false as Fill.
  bool FillAll();

  // Hands the buffer over to the caller.
  char* Release();
  // Why Prepare or Fill failed, in a sentence naming the file; empty while nothing failed.
  const std::string& Why() const { return _Why; }

 private:
  void CloseFile();

  KORFileHandle _File = nullptr;
  char* _Buffer = nullptr;
  int _Length = 0;
  std::uint64_t _FileOffset = 0, _FileSize = 0, _Filled = 0;
  std::string _Delimiter;  // CR LF "--" boundary: a delimiter line as it follows content
  bool _Failed = false;
  std::string _FilePath;
  std::string _Why;
};

// The whole body at once, as KORLUMMultipartBody lays it out and fills it, for a caller that sends
// it later. E_FAIL, writing no output, for the failures of Prepare and Fill; S_OK with the length
// set and a null body when no memory is obtained.
HRESULT KORLUMBuildMultipartBody(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                                 const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& values,
                                 int& length, char*& body);
