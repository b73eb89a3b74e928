/*
 * Keeps the phase, the fraction done and the bytes read as atomics, written while the readers work
 * and sent to the host by a thread of its own. The kernel's indicator and the mesh library's
 * handler both raise the same fraction, which a new phase sets back to 0. The thread measures the
 * bytes itself from the process's open descriptors, writes a line when the status differs from the
 * last one sent, and ends the process when the host's end is closed.
 */
#include "host/import/readers/KORImportProgress.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>

namespace {

constexpr int kReportMilliseconds = 200;

// Moves the value up only: with 0.4 stored, 0.3 changes nothing. A failed exchange loads the
// current value into now, so the loop ends once another thread has gone further.
void Raise(std::atomic<double>& value, double to) {
  double now = value.load();
  while (to > now && !value.compare_exchange_weak(now, to)) {
  }
}

}  // namespace

// The kernel calls Show under the indicator's own lock, whenever its position moved.
class KORImportProgress::Indicator : public Message_ProgressIndicator {
 public:
  explicit Indicator(std::atomic<double>& done) : _Done(done) {}
  void Show(const Message_ProgressScope&, const Standard_Boolean) override { Raise(_Done, GetPosition()); }
  void Reset() override { _Done = 0; }

 private:
  std::atomic<double>& _Done;
};

class KORImportProgress::MeshLibraryHandler : public Assimp::ProgressHandler {
 public:
  explicit MeshLibraryHandler(std::atomic<double>& done) : _Done(done) {}
  bool Update(float percentage) override {
    // The library's own figure is a fraction, despite its name; unknown is below 0.
    if (percentage >= 0) Raise(_Done, std::min(1.0, static_cast<double>(percentage)));
    return true;
  }

 private:
  std::atomic<double>& _Done;
};

KORImportProgress::KORImportProgress(int fd, const std::string& path)
    : _Fd(fd), _Indicator(new Indicator(_Done)), _Handler(std::make_unique<MeshLibraryHandler>(_Done)) {
  struct stat file {};
  if (::stat(path.c_str(), &file) == 0) {
    _Device = file.st_dev;
    _Inode = file.st_ino;
  }
  if (_Fd < 0) return;
  _Wake = ::eventfd(0, EFD_CLOEXEC);
  _Reporter = std::thread([this] { Report(); });
}

KORImportProgress::~KORImportProgress() {
  if (_Reporter.joinable()) {
    // The flag is set before the wake-up, so the woken thread finds it. Should the write fail, the
    // thread still sees the flag when its wait of 200 ms runs out.
    _Stop = true;
    const std::uint64_t one = 1;
    if (::write(_Wake, &one, sizeof one) < 0) {
    }
    _Reporter.join();
  }
  if (_Wake >= 0) ::close(_Wake);
}

void KORImportProgress::Enter(KORImportPhase phase) {
  // Zeroed before the phase changes, so a report in between shows the old phase at 0 and not the
  // new one with the old one's figure.
  _Done = 0;
  _Phase = static_cast<int>(phase);
}

Message_ProgressRange KORImportProgress::Begin(KORImportPhase phase) {
  Enter(phase);
  return _Indicator->Start();  // position 0 again
}

void KORImportProgress::Attach(Assimp::Importer& importer) { importer.SetProgressHandler(_Handler.get()); }

KORImportStatus KORImportProgress::Status() const {
  KORImportStatus status;
  status.Phase = static_cast<KORImportPhase>(_Phase.load());
  status.Done = _Done;
  status.BytesRead = _BytesRead;
  return status;
}

// The furthest offset of any descriptor this process holds on the file: the readers open it
// themselves, through streams of their own.
std::uint64_t KORImportProgress::FileOffset() const {
  std::uint64_t furthest = 0;
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return 0;
  const int own = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (!end || *end || end == entry->d_name || fd == own || fd == _Fd || fd == _Wake) continue;
    struct stat file {};
    if (::fstat(static_cast<int>(fd), &file) != 0 || file.st_dev != _Device || file.st_ino != _Inode) continue;
    // Moving by 0 from the current place only asks for the offset; the reader's own position stays
    // as it is.
    const off_t at = ::lseek(static_cast<int>(fd), 0, SEEK_CUR);
    if (at > 0) furthest = std::max(furthest, static_cast<std::uint64_t>(at));
  }
  ::closedir(folder);
  return furthest;
}

void KORImportProgress::Report() {
  KORImportStatus sent;
  bool first = true;
  while (!_Stop) {
    std::uint64_t read = _BytesRead, now = _Inode ? FileOffset() : 0;
    // Keeps the furthest offset seen, as a reader that rewinds or closes the file would otherwise
    // make the figure fall.
    if (now > read) _BytesRead = now;
    const KORImportStatus status = Status();
    if (first || status != sent) {
      const std::string line = KORImportStatusLine(status);
      if (::write(_Fd, line.data(), line.size()) < 0 && errno == EPIPE) ::_exit(1);
      sent = status;
      first = false;
    }
    // No events are asked of the host's descriptor, because poll reports an error or a hang-up
    // unasked.
    pollfd fds[2] = {{_Fd, 0, 0}, {_Wake, POLLIN, 0}};
    if (::poll(fds, 2, kReportMilliseconds) > 0 && (fds[0].revents & (POLLERR | POLLHUP)))
      ::_exit(1);  // the host is gone
  }
}
