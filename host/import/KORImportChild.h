#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "host/import/KORImportFormat.h"
#include "host/import/KORImportedProduct.h"

// Opens a CAD or mesh file for the host: the importer (korimport) reads it in a process of its own,
// in a process group of its own, and streams the product back on a pipe. A library that crashes,
// runs out of memory or loops on a hostile file ends that process, not the host. The importer
// reports its progress on a pipe of its own (host/import/KORImportStatus.h), which goes to the
// frame (KORImportProgressHook); one that makes no progress for the stall time, or takes longer
// than the deadline in all, is ended with its group. Runs on the calling thread and blocks until
// the product is read or refused.
struct KORImportRequest {
  std::string Path;
  KORImportFormat Format = KORImportFormat::Unknown;
  double LinearDeflection = 0.1;   // millimetres
  double AngularDeflection = 0.35;  // radians
  std::chrono::seconds Deadline{600};
  std::chrono::seconds Stall{0};  // without a step forward; 0: KORImportStallTime's
};

// The importer program: KOR_IMPORTER, else korimport where the host library's programs are
// (beside its folder in bin/, as installed and as built). Empty when none is found.
std::string KORImportProgram();

// Seconds the importer may take: KOR_IMPORT_TIMEOUT when it is a whole number above 0, else 600.
std::chrono::seconds KORImportDeadline();

// Seconds the importer may go without a step forward: KOR_IMPORT_STALL_TIMEOUT when it is a whole
// number above 0, else 0 (KORImportStallTime decides).
std::chrono::seconds KORImportStallSetting();

// What the readers of a format need at most between two steps forward on a file of that size:
// tens of seconds, and more for a large file where a reader works through the whole of it
// without a step of its own (the STEP and IGES readers building their entities from the records
// they read, the mesh library parsing the file it read whole).
std::chrono::seconds KORImportStallTime(KORImportFormat format, std::uint64_t fileBytes);

// False with one sentence on what went wrong: the importer's own sentence about the file, its
// crash, the deadline, or a broken answer.
bool KORImportRunChild(const KORImportRequest& request, KORImportedProduct& product, std::string& problem);
