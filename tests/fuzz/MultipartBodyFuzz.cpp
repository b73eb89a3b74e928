// The module's multipart body builder read back by httplib's parser: from the input come a file
// name, text fields and the file's bytes; the parts httplib finds must be exactly the file (name
// escaped, bytes unchanged) and the fields (names escaped, values as their UTF-8 text), in order.
// A body whose content holds the delimiter line cannot be read back as sent: the builder must
// refuse it, and only it.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "LUMPublishCommon/webclient/KORLUMMultipartBody.h"
#include "tests/webclient/ExpectedMultipart.h"
#include "tests/webclient/MultipartReadBack.h"

namespace {

// The upload's boundary.
const std::string kBoundary = "-----------------------------143161009426147";

// A name the file system takes: valid UTF-8 (as a path from the host always is), no folder part,
// no zero byte.
std::string FileNameOf(const std::string& raw) {
  std::string name = KORUnicodeString(std::string_view(raw).substr(0, 60)).Utf8();
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\0'; }, '_');
  if (name.empty() || name == "." || name == "..") name = "f" + name;
  return name;
}

// True when the content, placed between the CR LF that end its part's head and the CR LF before
// the next delimiter, would contain a delimiter line of its own.
bool HoldsDelimiter(const std::string& content) {
  const std::string framed = "\r\n" + content;
  const std::string delimiter = "\r\n--" + kBoundary;
  return std::search(framed.begin(), framed.end(), delimiter.begin(), delimiter.end()) != framed.end();
}

// The folder of the file each input sends, removed when the run ends.
const std::filesystem::path& ScratchDir() {
  struct Folder {
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-multipart-XXXXXX").string();
      if (!mkdtemp(pattern.data())) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);

  const std::string fileName = FileNameOf(input.ConsumeRandomLengthString(100));
  Fields fields(input.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (auto& [name, value] : fields) {
    name = input.ConsumeRandomLengthString(200);
    value = input.ConsumeRandomLengthString(400);
  }
  std::string fileBytes = input.ConsumeRemainingBytesAsString();
  if (fileBytes.empty()) fileBytes = "x";  // an empty file is refused before any body is built

  const std::filesystem::path path = ScratchDir() / fileName;
  std::ofstream(path, std::ios::binary) << fileBytes;

  KORListValKORUnicodeString names, values;
  Fields sent;  // what the fields are as UTF-8 text
  for (const auto& [name, value] : fields) {
    names.Append(KORUnicodeString(std::string_view(name)));
    values.Append(KORUnicodeString(std::string_view(value)));
    sent.emplace_back(names[names.Size()].Utf8(), values[values.Size()].Utf8());
  }
  int length = -1;
  char* body = nullptr;
  const HRESULT built =
      KORLUMBuildMultipartBody(KORUnicodeString(kBoundary.c_str()), KORUnicodeString(path.string().c_str()), names,
                               values, length, body);
  std::filesystem::remove(path);

  const bool ambiguous = HoldsDelimiter(fileBytes) || std::any_of(sent.begin(), sent.end(), [](const auto& field) {
                           return HoldsDelimiter(field.second);
                         });
  if (ambiguous) {
    FuzzCheck(built == E_FAIL && length == -1 && body == nullptr, "a body holding its own delimiter was built");
    return 0;
  }
  FuzzCheck(built == S_OK && body != nullptr, "a sendable body was refused");
  const std::string bytes(body, static_cast<std::size_t>(length));
  ::operator delete(body);

  const std::string sentFileName = ExpectedDispositionName(fileName);
  FuzzCheck(bytes == ExpectedMultipart(kBoundary, sentFileName, fileBytes, sent), "body differs from its layout");

  bool accepted = false;
  // A reader of its own per input: its server thread has freed all it took before the input
  // ends, so libFuzzer's leak check after each input stays on.
  const ReadBackParts parts = ReadBackMultipart(kBoundary, bytes, &accepted);
  FuzzCheck(accepted, "httplib refused the body");
  ReadBackParts expected;
  expected.emplace("userFile", ReadBackPart{fileBytes, sentFileName, "application/octetstream"});
  for (const auto& [name, value] : sent) expected.emplace(ExpectedDispositionName(name), ReadBackPart{value, "", ""});
  FuzzCheck(parts.size() == expected.size(), "httplib found another number of parts");
  FuzzCheck(std::equal(parts.begin(), parts.end(), expected.begin(), expected.end(),
                       [](const auto& a, const auto& b) {
                         return a.first == b.first && a.second.content == b.second.content &&
                                a.second.filename == b.second.filename &&
                                a.second.contentType == b.second.contentType;
                       }),
            "httplib read another part than was built");
  return 0;
}
