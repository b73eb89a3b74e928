#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The values of a call such as uploadDone("id","community","type"); in a script, read as
// JavaScript reads its string literals: single or double quotes, and every escape the language
// has (\' \" \\ \n \r \t \b \f \v \0, \xHH, \uHHHH with surrogate pairs, \u{...}, line
// continuations, any other character escaped as itself). Values come back as UTF-8; a lone
// surrogate becomes U+FFFD, as it would on the way out of the page. Nothing when the script holds
// no such call, or an argument is not a string literal.
std::optional<std::vector<std::string>> KorhostCallStringArguments(std::string_view script, std::string_view function);
