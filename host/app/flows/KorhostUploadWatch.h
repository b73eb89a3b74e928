#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The uploads a flow's module sends, seen by korhost just before they go out: which file, how
// large, to which address. With `dryRun` each one is stopped there, before a connection is
// opened, so the server creates nothing. Installed while the object lives.
class KorhostUploadWatch {
 public:
  struct Upload {
    std::string address;   // masked as the journal shows it
    std::string fileName;  // as the request names it ("Product.kvmd")
    std::uint64_t fileBytes = 0;
    bool stopped = false;  // refused by the dry run
  };

  explicit KorhostUploadWatch(bool dryRun);
  ~KorhostUploadWatch();
  KorhostUploadWatch(const KorhostUploadWatch&) = delete;
  KorhostUploadWatch& operator=(const KorhostUploadWatch&) = delete;

  const std::vector<Upload>& Uploads() const { return _Uploads; }

 private:
  std::vector<Upload> _Uploads;
};
