#pragma once
#include <string>

#include <Standard_Handle.hxx>

#include "host/import/KORImportedProduct.h"
#include "host/import/readers/KORImportOptions.h"

class KORImportProgress;
class TDocStd_Document;

// The product structure of a document of the CAD kernel's data-exchange framework (what its STEP,
// IGES, glTF and OBJ readers fill): each assembly label a reference with instances, each shape a
// part, a shape used several times one reference with several instances, each component's full
// placement. `mesh`: the shapes are B-rep and are tessellated here, all parts at once on every
// core; otherwise their faces already carry triangles (mesh files). False with a sentence when the
// structure is one the host cannot hold (a cycle, too deep).
bool KORImportXcafStructure(const Handle(TDocStd_Document) & document, bool mesh, const KORImportOptions& options,
                            KORImportProgress& progress, KORPLMProductDraft& draft, std::string& problem);
