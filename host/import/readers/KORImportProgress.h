#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressRange.hxx>

#include "host/import/KORImportStatus.h"

namespace Assimp {
class Importer;
}

// The importer's reports to the host of how far it has come (host/import/KORImportStatus.h),
// written by a thread of its own a few times a second whenever something moved. What moves it:
// the CAD kernel's steps within the range of the phase begun, the mesh library's progress
// handler, and any reader going further into the file (its file offset in this process, which
// is how a reader without progress steps is seen to work). With no descriptor it only keeps the
// figures. A host that has gone away ends the importer: nobody waits for its product.
class KORImportProgress {
 public:
  KORImportProgress(int fd, const std::string& path);
  ~KORImportProgress();
  KORImportProgress(const KORImportProgress&) = delete;
  KORImportProgress& operator=(const KORImportProgress&) = delete;

  // Starts a phase that has no steps of its own: it is seen working by reading through the file.
  void Enter(KORImportPhase phase);
  // Starts a phase whose steps the CAD kernel counts within the range answered (given straight to
  // the kernel's call: the range is valid until the next phase begins).
  Message_ProgressRange Begin(KORImportPhase phase);
  // Hands the mesh library's importer a progress handler that advances the current phase, for as
  // long as this object lives (the importer must go first, or be given another handler).
  void Attach(Assimp::Importer& importer);

  KORImportStatus Status() const;

 private:
  class Indicator;
  class MeshLibraryHandler;
  void Report();
  std::uint64_t FileOffset() const;

  int _Fd;
  int _Wake = -1;  // an eventfd that ends the thread's wait
  unsigned long long _Device = 0, _Inode = 0;
  std::atomic<int> _Phase{0};
  std::atomic<double> _Done{0};
  std::atomic<std::uint64_t> _BytesRead{0};
  std::atomic<bool> _Stop{false};
  Handle(Message_ProgressIndicator) _Indicator;
  std::unique_ptr<MeshLibraryHandler> _Handler;
  std::thread _Reporter;
};
