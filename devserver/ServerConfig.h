#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct MediaTypeConfig {
  std::string type;                     // "picture", "3d_model", ...
  std::string label;                    // what a person reads ("3D model"); may be empty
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

// Media types, extensions, limits, communities and community instances: built-in defaults or a JSON file.
class ServerConfig {
 public:
  static ServerConfig defaults();
  // Throws std::runtime_error naming what is wrong with the file.
  static ServerConfig load(const std::string& file);
  static ServerConfig fromJsonText(const std::string& text);

  const std::vector<MediaTypeConfig>& mediaTypes() const { return _MediaTypes; }
  // The type's label, or the type itself when it has none or is not configured.
  std::string typeLabel(const std::string& type) const;
  const std::vector<Community>& communities() const { return _Communities; }
  // The names of the community instances to serve, at least one.
  const std::vector<std::string>& instanceNames() const { return _InstanceNames; }
  // Makes sure there are at least `count` instances, naming the added ones.
  void ensureInstances(size_t count);
  // The first media type listing the extension (compared without letter case).
  const MediaTypeConfig* typeOfExtension(const std::string& extension) const;
  const Community* community(const std::string& id) const;
  // The body of api/media/getsupportedfileextensionspertype.
  std::string extensionsAnswer() const;

 private:
  std::vector<MediaTypeConfig> _MediaTypes;
  std::vector<Community> _Communities;
  std::vector<std::string> _InstanceNames;
};

}  // namespace devserver
