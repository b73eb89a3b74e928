/*
 * Hands the boundary, file path and field lists to the multipart builder and passes its result
 * code, body and length straight back to the caller.
 */
#include "LUMPublishCommon/webclient/KORLUMMultipartBody.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"

HRESULT KORLUMQoLoServices::CreateWebFormString(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                                                const KORListValKORUnicodeString& names,
                                                const KORListValKORUnicodeString& values, int& length, char*& body) {
  return KORLUMBuildMultipartBody(boundary, filePath, names, values, length, body);
}
