#pragma once
#include <string>
#include <vector>

// The calls the panel's controller made on the share command, in order, as
// "ClosePanel", "ChangePlatform(<address>)" or "StartUpload(<server>|<community>|<type>)". The
// fuzz target links this recording command in place of the real one.
std::vector<std::string>& RecordedCommandCalls();
