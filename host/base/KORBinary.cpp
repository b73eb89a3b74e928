/*
 * Copies the caller's bytes; null or a non-positive length copies none.
 */
#include <LUMPublishCommon/platform/KORBinary.h>

KORBinary::KORBinary(const unsigned char* bytes, int length) {
  if (bytes && length > 0) _Bytes.assign(bytes, bytes + length);
}
