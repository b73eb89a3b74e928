#pragma once
#include <filesystem>
#include <optional>
#include <string>

// Files only the person may read, such as the kept sign-in. A file is written whole into a new
// file beside the old one (0600 from its creation) and renamed over it, so that a reader never sees
// half of it and nothing is written through a symbolic link; its folder is made 0700 when missing.
// Neither call follows a symbolic link to the file itself.

// Empty when written; otherwise the sentence saying why not.
std::string KorhostWritePrivateFile(const std::filesystem::path& file, const std::string& text);

// The file's text. Nothing when it cannot be used, with `problem` saying why (empty when there is
// no such file). A file others may read or write, or another user's, is refused: its contents may
// have been read or put there by someone else.
std::optional<std::string> KorhostReadPrivateFile(const std::filesystem::path& file, std::string& problem);

// Empty when removed or already gone; otherwise the sentence saying why not.
std::string KorhostRemovePrivateFile(const std::filesystem::path& file);
