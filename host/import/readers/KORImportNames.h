#pragma once
#include <string>

#include "host/plm/KORPLMProductDraft.h"

// Names as a person sees them: a reference the file leaves unnamed is named by the file and its
// position ("bracket.stl part 2", the root alone "bracket.stl"), an unnamed instance by its
// reference and its number among that reference's instances ("Bolt.3"). A name of digits alone is
// the number a reader gives what the file left unnamed, and counts as none. Names are made valid
// UTF-8 (a stray byte becomes U+FFFD) without control characters.
void KORImportNameUnnamed(KORPLMProductDraft& draft, const std::string& fileName);
std::string KORImportCleanName(const std::string& name);

// Drops the wrappers that files without names of their own bring (a B-rep compound around each
// solid, a mesh scene's node around its one mesh): an assembly that holds one instance, unmoved,
// and nothing else is replaced by the reference it places. References no longer used go.
void KORImportDropWrappers(KORPLMProductDraft& draft);
