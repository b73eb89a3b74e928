#pragma once
#include <map>
#include <string>
#include <string_view>

// A message catalog file: one text per line, `Key = "text";`. Blank lines and lines starting
// with // are skipped. Inside the quotes, \" is a quote, \\ a backslash and \n a line break.
// Placeholders /P1, /P2, ... stand for the parameters of the message.
namespace KORMsgCatalogFile {

// The texts of the file, by key; lines that do not follow the format are skipped. Empty when
// the file cannot be read.
std::map<std::string, std::string> Read(const std::string& path);
std::map<std::string, std::string> Parse(std::string_view text);

// Replaces /P1 ... /Pn by the parameters, in one pass: a parameter's own text is never read for
// placeholders. A placeholder without a parameter is left as it is.
std::string Substitute(std::string_view text, const std::string* parameters, int count);

}  // namespace KORMsgCatalogFile
