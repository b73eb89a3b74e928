#pragma once
#include <string>

#include "host/plm/KORPLMProductDraft.h"

class KORPLMDatabase;

// Makes the draft's references and instances in the database, and an occurrence for every path
// of instances below each root reference (one that no instance uses). The structure is checked
// first, without recursion and before any object is made: a reference cycle, a tree deeper than
// 256 levels or of more than 2 million occurrences is refused in time and memory linear in the
// draft. The types and identifiers must be known to the database and unique (the caller checks
// them). Answers false with a sentence naming the problem; the database is then incomplete.
bool KORPLMBuildStructure(const KORPLMProductDraft& draft, KORPLMDatabase& database, std::string& message);
