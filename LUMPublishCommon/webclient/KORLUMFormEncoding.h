#pragma once
#include <string>
#include <string_view>

// application/x-www-form-urlencoded byte serializer of the URL standard: ASCII letters, digits
// and "*-._" unchanged, a space as "+", every other byte as "%" and two upper-case hex digits.
std::string KORLUMFormUrlEncode(std::string_view utf8);

// A name inside a multipart Content-Disposition quoted string, escaped as browsers do: '"' as
// %22, CR as %0D, LF as %0A, so no name can end the quoted string or the header line. Any
// other name is unchanged.
std::string KORLUMEscapeDispositionName(std::string_view utf8);
