/*
 * Copies a checked byte range out of the buffer.
 */
#include <LUMPublishCommon/platform/KORSysMultiBuffer.h>

#include <cstring>

HRESULT KORSysMultiBuffer::CopyTo(std::uint64_t offset, void* destination, std::uint64_t count) const {
  // Subtracting avoids overflow in offset + count: with 10 bytes, offset 4 allows count 6 but not
  // 7.
  if (offset > _Bytes.size() || count > _Bytes.size() - offset) return E_INVALIDARG;
  if (count == 0) return S_OK;
  if (!destination) return E_INVALIDARG;
  std::memcpy(destination, _Bytes.data() + offset, static_cast<std::size_t>(count));
  return S_OK;
}
