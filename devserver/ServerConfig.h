#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct MediaTypeConfig {
  std::string type;                     // "picture", "3d_model", ...
  std::vector<std::string> extensions;  // as the server writes them: no dot, lower case
  // The size limit as configured: a JSON integer, or a text (written as text in the answer).
  std::optional<std::string> maxsize;
  bool maxsizeAsText = false;
  std::optional<uint64_t> limitBytes() const;
};

struct Community {
  std::string id;
  std::string name;
};

// Media types, extensions, limits and communities: built-in defaults or a JSON file.
class ServerConfig {
 public:
  static ServerConfig defaults();
  // Throws std::runtime_error naming what is wrong with the file.
  static ServerConfig load(const std::string& file);
  static ServerConfig fromJsonText(const std::string& text);

  const std::vector<MediaTypeConfig>& mediaTypes() const { return _MediaTypes; }
  const std::vector<Community>& communities() const { return _Communities; }
  // The first media type listing the extension (compared without letter case).
  const MediaTypeConfig* typeOfExtension(const std::string& extension) const;
  const Community* community(const std::string& id) const;
  // The body of api/media/getsupportedfileextensionspertype.
  std::string extensionsAnswer() const;

 private:
  std::vector<MediaTypeConfig> _MediaTypes;
  std::vector<Community> _Communities;
};

}  // namespace devserver
