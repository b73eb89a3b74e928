#pragma once
#include <chrono>
#include <string>

#include "host/import/KORImportFormat.h"
#include "host/import/KORImportedProduct.h"

// Opens a CAD or mesh file for the host: the importer (korimport) reads it in a process of its own,
// in a process group of its own, and streams the product back on a pipe. A library that crashes,
// runs out of memory or loops on a hostile file ends that process, not the host; one that takes
// longer than the deadline is ended with its group. Runs on the calling thread and blocks until
// the product is read or refused.
struct KORImportRequest {
  std::string Path;
  KORImportFormat Format = KORImportFormat::Unknown;
  double LinearDeflection = 0.1;   // millimetres
  double AngularDeflection = 0.35;  // radians
  std::chrono::seconds Deadline{600};
};

// The importer program: KOR_IMPORTER, else korimport where the host library's programs are
// (beside its folder in bin/, as installed and as built). Empty when none is found.
std::string KORImportProgram();

// Seconds the importer may take: KOR_IMPORT_TIMEOUT when it is a whole number above 0, else 600.
std::chrono::seconds KORImportDeadline();

// False with one sentence on what went wrong: the importer's own sentence about the file, its
// crash, the deadline, or a broken answer.
bool KORImportRunChild(const KORImportRequest& request, KORImportedProduct& product, std::string& problem);
