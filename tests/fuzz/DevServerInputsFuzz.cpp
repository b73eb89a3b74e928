// What reaches the development server before anyone is logged on, and the media reader every
// visitor's page reads: the first input byte picks the reader.
//  - a request head: request line, header fields in order and the announced body length, against
//    an independent split of the lines (a length counts only as digits that fit 64 bits);
//  - a Cookie header: the value of a named cookie, against a model of "name=value; ..." pairs;
//  - the CAS login form's POST body, read as the server reads it: only a body holding each
//    hidden value of one issued form once, unchanged, for its service, logs on; never twice;
//  - the upload receiver fed with parts as httplib hands them: the first "userFile" part goes
//    to disk byte for byte under a safe name, other parts' text stays with its field;
//  - a .kvmd product structure: a mesh it serves never points outside its arrays.
#include <fuzzer/FuzzedDataProvider.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "devserver/CasLoginForm.h"
#include "devserver/CookieHeader.h"
#include "devserver/KvmdStructure.h"
#include "devserver/RequestHead.h"
#include "devserver/ServerConfig.h"
#include "devserver/UploadReceiver.h"

namespace fs = std::filesystem;

namespace {

// Strips spaces and tabs only, so a CR or NUL stays part of the value. A text of nothing but
// blanks has no first character to start from and gives "" before substr could throw on npos. "\t
// a b " has b = 2 and its last kept character at 4, so 3 characters are taken: "a b".
std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Folds ASCII letters alone, whatever the locale; bytes from 0x80 up must be equal. The sizes are
// compared first so that indexing b by a's length stays in range.
bool SameNoCase(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

void RequestHead(const std::string& raw) {
  const devserver::RecordedRequest r = devserver::parseRequestHead("cas", raw);
  FuzzCheck(r.rawHead == raw, "the raw head is kept whole");
  // Lines at LF, one CR before it dropped; blank lines before the request line skipped.
  std::vector<std::string> lines;
  std::istringstream in(raw);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() && lines.empty()) continue;
    // Must come after the skip above, or a leading blank line would end the head at once. Once a
    // request line is stored, the first blank line ends the fields and the bytes behind it are not
    // read.
    if (line.empty()) break;
    lines.push_back(line);
  }
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> fields;
  if (!lines.empty()) {
    // Words at single spaces: "GET /x HTTP/1.1".
    const std::string& first = lines[0];
    const std::size_t a = first.find(' ');
    method = first.substr(0, a);
    if (a != std::string::npos) {
      const std::size_t b = first.find(' ', a + 1);
      // Two spaces in a row give an empty target, since b is then a + 1. Anything after the second
      // space is left out of the target, and a line without a space is all method.
      target = first.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::size_t colon = lines[i].find(':');
      // Splits at the first colon, so "Host: a:80" keeps "a:80". Only the value is trimmed:
      // "Content-Length : 5" has a name ending in a space and does not count as a length below.
      // Lines without a colon are passed over.
      if (colon != std::string::npos) fields.emplace_back(lines[i].substr(0, colon), Trim(lines[i].substr(colon + 1)));
    }
  }
  FuzzCheck(r.method == method && r.target == target, "request line");
  FuzzCheck(r.path == target.substr(0, target.find('?')), "path without the query");
  FuzzCheck(r.headers == fields, "header fields in order");

  // The first of each counts; a Transfer-Encoding with a value means no length.
  std::optional<std::uint64_t> length = 0;
  // Both point into fields, which must not grow from here on; null means the field has not been
  // seen.
  const std::pair<std::string, std::string>* announced = nullptr;
  const std::pair<std::string, std::string>* encoding = nullptr;
  for (const auto& field : fields) {
    // The first field takes the place even when its value is empty, so a later "Transfer-Encoding:
    // chunked" does not change the outcome.
    if (!encoding && SameNoCase(field.first, "Transfer-Encoding")) encoding = &field;
    if (!announced && SameNoCase(field.first, "Content-Length")) announced = &field;
  }
  const bool chunked = encoding && !encoding->second.empty();
  if (chunked) {
    length = std::nullopt;
  } else if (announced && !announced->second.empty()) {
    const std::string& v = announced->second;
    // Leading zeros go first so that the number of digits tells the magnitude: "007" becomes "7".
    // For "000" the search gives npos, min turns it into the size, and the result is "".
    const std::string digits = v.substr(std::min(v.find_first_not_of('0'), v.size()));
    const bool number = v.find_first_not_of("0123456789") == std::string::npos;
    // Up to 19 digits fit. At exactly 20 digits both strings are equally long, so comparing them
    // as text orders them as numbers: 18446744073709551615 passes, 18446744073709551616 does not.
    const bool fits = digits.size() < 20 || (digits.size() == 20 && digits <= "18446744073709551615");
    // stoull throws on an empty string and on overflow, so it runs only after both tests, and a
    // length of all zeros is answered without it.
    if (number && fits) length = digits.empty() ? 0 : std::stoull(digits);
    else length = std::nullopt;
  }
  FuzzCheck(devserver::announcedBodyLength(r) == length, "the announced body length");
}

void Cookie(FuzzedDataProvider& in) {
  const std::string name = in.ConsumeBool() ? "CASTGC" : in.ConsumeRandomLengthString(8);
  const std::string header = in.ConsumeRemainingBytesAsString();
  std::optional<std::string> expected;
  std::size_t start = 0;
  // Using <= lets an empty last piece be looked at. When no ';' is left, start becomes size + 1
  // and the loop ends.
  while (!expected && start <= header.size()) {
    std::size_t end = header.find(';', start);
    if (end == std::string::npos) end = header.size();
    const std::string pair = header.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = pair.find('=');
    // A piece without "=" is skipped, not taken as a cookie with an empty value. The first match
    // ends the loop, even if its value is empty.
    if (eq == std::string::npos || Trim(pair.substr(0, eq)) != name) continue;
    std::string value = Trim(pair.substr(eq + 1));
    // Quotes come off after trimming, so blanks inside them stay. The size test keeps a lone
    // quote, which is both front and back, from being cut.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    expected = value;
  }
  const auto found = devserver::cookieValue(header, name);
  FuzzCheck(found == expected, "the named cookie's value");
  // Holds for quoted values too, because pieces are cut at ";" before quotes are looked at:
  // a="1;2" yields "1 with its opening quote.
  if (found) FuzzCheck(found->find(';') == std::string::npos, "a cookie value never spans a ';'");
}

// Every byte but letters and digits as %XX, as a browser's form submission may send it.
std::string FormEncode(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // The byte has to be unsigned: a negative char shifted right would index before the start of
  // hex. "/" is 0x2F and goes out as "%2F".
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += static_cast<char>(c);
    else out += {'%', hex[c >> 4], hex[c & 15]};
  }
  return out;
}

void LoginForm(FuzzedDataProvider& in) {
  devserver::CasLoginForms forms(in.ConsumeBool() ? "standard" : "alternate");
  const std::string service = "http://127.0.0.1:8080/api/passport/login";
  const devserver::LoginForm form = forms.issue(service);
  std::string body;
  bool allOnce = true;
  for (const auto& hidden : form.hidden) {
    const std::string& name = hidden.first;
    const std::string& value = hidden.second;
    // 0-1 unchanged, 2 missing, 3 once more with another value, 4 changed
    const int how = in.ConsumeIntegralInRange(0, 4);
    auto add = [&](const std::string& v) { body += (body.empty() ? "" : "&") + name + "=" + FormEncode(v); };
    // The closing "x" makes this differ from value even when the random string is empty.
    const std::string changed = value + in.ConsumeRandomLengthString(4) + "x";
    if (how <= 1 || how == 3) add(value);
    if (how >= 3) add(changed);
    allOnce = allOnce && how <= 1;
  }
  const std::string extra = in.ConsumeRandomLengthString(200);
  // The extra text is appended unencoded, so it can hold "&" and "=" and bring in further pairs of
  // its own.
  const std::string posted = body + (extra.empty() ? "" : "&" + extra);
  httplib::Params extraParams, params;
  // Parsed alone with the parser used for the whole body, to learn which names it adds. If one is
  // a hidden field's name, that field may be repeated or filled in, and the model makes no claim
  // about the first redemption.
  httplib::detail::parse_query_text(extra, extraParams);
  httplib::detail::parse_query_text(posted, params);
  bool extraNamesHidden = false;
  for (const auto& [name, value] : form.hidden) extraNamesHidden = extraNamesHidden || extraParams.count(name);
  const bool otherService = in.ConsumeBool();
  const bool redeemed = forms.redeem(params, otherService ? service + "x" : service);
  if (!extraNamesHidden) FuzzCheck(redeemed == (allOnce && !otherService), "only the issued form's values log on");
  // Asked with the right service whatever the first attempt gave, so an attempt for the wrong
  // service must use the form up as well.
  FuzzCheck(!forms.redeem(params, service), "a form is used once");
}

// The folder is made at the first call, shared by all later inputs of the process, and removed
// when its static object is destroyed at normal exit.
const fs::path& Scratch() {
  struct Folder {
    Folder() {
      std::string pattern = (fs::temp_directory_path() / "fuzz-devserver-XXXXXX").string();
      // mkdtemp writes the chosen name over the X characters, so it needs the string's own
      // writable buffer.
      if (!mkdtemp(pattern.data())) std::abort();
      path = pattern;
    }
    ~Folder() {
      // The overload with an error code keeps a failed removal from throwing out of the
      // destructor.
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
    fs::path path;
  };
  static const Folder folder;
  return folder.path;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Upload(FuzzedDataProvider& in) {
  static const devserver::ServerConfig config = devserver::ServerConfig::defaults();
  const fs::path target = Scratch() / "incoming";
  std::string fileBytes, clientName;
  bool sawFile = false;
  std::map<std::string, std::string> fields;
  {
    // The receiver lives in an inner block so that its destructor has run before the last check
    // looks for the file. The path is the same for each input, so a file left behind would also
    // disturb the next one.
    devserver::UploadReceiver receiver(target, config);
    for (int parts = in.ConsumeIntegralInRange(0, 5); parts > 0; --parts) {
      httplib::MultipartFormData part;
      const int kind = in.ConsumeIntegralInRange(0, 3);
      part.name = kind == 0 ? "userFile" : in.ConsumeRandomLengthString(10);
      if (kind <= 1) part.filename = in.ConsumeBool() ? "model.kvmd" : in.ConsumeRandomLengthString(30);
      FuzzCheck(receiver.onPartHeader(part), "every part is taken");
      const bool file = part.name == "userFile" && !sawFile;
      // A second "userFile" part, or another part with a file name, is neither file nor field: its
      // pieces must be accepted but show up in no result.
      const bool field = !file && part.name != "userFile" && part.filename.empty();
      if (file) sawFile = true, clientName = part.filename;
      // Creates the entry even if no piece follows, so an empty text part still counts as a field.
      // Parts sharing a name have their texts joined.
      if (field) fields[part.name];
      for (int pieces = in.ConsumeIntegralInRange(0, 3); pieces > 0; --pieces) {
        const std::string piece = in.ConsumeRandomLengthString(300);
        FuzzCheck(receiver.onPartData(piece.data(), piece.size()), "every piece is taken");
        if (file) fileBytes += piece;
        if (field) fields[part.name] += piece;
      }
    }
    FuzzCheck(receiver.finish(), "the file is written");
    FuzzCheck(receiver.hasFile() == sawFile && receiver.clientFileName() == clientName, "the first userFile part is the file");
    FuzzCheck(receiver.fields() == fields, "the fields are the text parts, whole");
    FuzzCheck(receiver.fileSize() == fileBytes.size(), "the file's size counts every byte");
    if (const auto name = receiver.fileName()) {
      FuzzCheck(name->find_first_of("/\\") == std::string::npos && *name != "." && *name != ".." && !name->empty(),
                "a stored name has no folder in it");
      if (receiver.mediaType()) FuzzCheck(Contents(target) == fileBytes, "the stored file is the part's bytes");
    }
    if (!receiver.mediaType()) FuzzCheck(!fs::exists(target), "a file of no accepted type is never written");
  }
  FuzzCheck(!fs::exists(target), "an upload not taken over is removed");
}

void Kvmd(const std::string& bytes) {
  const fs::path file = Scratch() / "structure.kvmd";
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // the reader opens it; trunc drops what the previous input left.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  const devserver::KvmdStructure read = devserver::readKvmdStructure(file);
  // Comparing the two flags with != demands that exactly one of the texts is empty.
  FuzzCheck(read.json.empty() != read.error.empty(), "either the structure or what is wrong with it");
  if (read.json.empty()) return;
  const nlohmann::json structure = nlohmann::json::parse(read.json, nullptr, false);
  FuzzCheck(!structure.is_discarded(), "the structure is JSON");
  // Every mesh anywhere in the structure, by its members.
  std::vector<const nlohmann::json*> pending{&structure};
  // Walks the tree with its own stack, so deep nesting does not use up the call stack. The
  // pointers stay valid because structure is never changed.
  while (!pending.empty()) {
    const nlohmann::json& node = *pending.back();
    pending.pop_back();
    if (node.is_object() && node.contains("positions") && node.contains("indices")) {
      // at and get throw if a count is missing or not a number, and nothing here catches that, so
      // such a mesh also ends the run as a failure.
      const auto vertices = node.at("vertices").get<std::uint64_t>();
      const auto triangles = node.at("triangles").get<std::uint64_t>();
      FuzzCheck(node["positions"].size() % 3 == 0 && node["positions"].size() / 3 == vertices, "three coordinates per vertex");
      FuzzCheck(node["indices"].size() % 3 == 0 && node["indices"].size() / 3 == triangles, "three corners per triangle");
      // With 6 positions there are 2 vertices, so only the indices 0 and 1 pass.
      for (const auto& index : node["indices"])
        FuzzCheck(index.get<std::uint64_t>() < vertices, "a corner names a vertex of its mesh");
    }
    if (node.is_structured())
      for (const auto& child : node) pending.push_back(&child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is spent on the choice, so the readers get the input from the second byte on; a
  // first byte of 7 gives 7 % 5 = 2, the login form.
  FuzzedDataProvider in(data + 1, size - 1);
  switch (data[0] % 5) {
    case 0: RequestHead(in.ConsumeRemainingBytesAsString()); break;
    case 1: Cookie(in); break;
    case 2: LoginForm(in); break;
    case 3: Upload(in); break;
    default: Kvmd(in.ConsumeRemainingBytesAsString());
  }
  return 0;
}
