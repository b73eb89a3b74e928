#pragma once
#include <string>

#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORResult.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// Builds a multipart/form-data body in one buffer: the file part ("userFile", its last path
// component as file name, "application/octetstream"), then one part per field (values matched
// to names by position), then the closing delimiter. The file is read once, straight into the
// body. Answers E_FAIL, writing no output, when the file cannot be opened or read, is empty, the
// body would be 2 GiB or more, or the file or a value holds a delimiter line of the boundary
// (the server would read another part than was meant). When no memory is obtained for the body the answer is S_OK
// with the length set and a null body. The body (operator new storage, freed with operator
// delete) has a zero byte after its `length` bytes.
HRESULT KORLUMBuildMultipartBody(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                                 const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& values,
                                 int& length, char*& body);
// The same, with a sentence in `why` on each failure.
HRESULT KORLUMBuildMultipartBody(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                                 const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& values,
                                 int& length, char*& body, std::string& why);
