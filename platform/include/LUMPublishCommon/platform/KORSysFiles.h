#pragma once
#include <cstddef>
#include <cstdint>

#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// File functions of the host. Paths are UTF-8 in their 8-bit form.

class KORUnicodeString;

// File functions of the host. Paths are UTF-8 in their 8-bit form.

/// @brief Joins a directory and a file name with the path separator.
/// @param directory the directory; an empty one gives the file name alone.
/// @param fileName the file name.
/// @param[out] path a new string made with `new` that the caller deletes; null on failure.
ExportedByKORPlatform void KORMakePath(const KORUnicodeString& directory, const KORUnicodeString& fileName,
                                       KORUnicodeString** path);

/// @brief Tests a file as access() does.
/// @param path the path.
/// @param mode 0: it exists (the name itself; a symbolic link exists even when it points nowhere);
///   2: writable; 4: readable, and a regular file.
/// @param reserved 0.
/// @return 0 when the test passes, -1 otherwise.
ExportedByKORPlatform int KORFileAccess(const KORUnicodeString& path, int mode, int reserved);
/// @brief Tests a file as access() does.
/// @param path the path in UTF-8.
/// @param mode 0 exists, 2 writable, 4 readable and a regular file.
/// @return 0 when the test passes, -1 otherwise (also for a null or empty path).
ExportedByKORPlatform int KORFileAccess(const char* path, int mode);

/// @brief Deletes a file.
/// @param path the path.
/// @return 0 when it was deleted, -1 otherwise.
ExportedByKORPlatform int KORDeleteFile(const KORUnicodeString& path);
/// @brief Deletes a file.
/// @param path the path in UTF-8.
/// @return 0 when it was deleted, -1 otherwise.
ExportedByKORPlatform int KORDeleteFile(const char* path);

/// @brief What KORGetFileInfo tells of a file.
struct KORFileInfo {
  /// Its size in bytes.
  std::uint64_t Size = 0;           // bytes
  /// When it last changed, in seconds since the epoch.
  std::int64_t ModificationTime = 0;  // seconds since the epoch
  /// Whether it is a directory.
  bool IsDirectory = false;
};
/// @brief Information on a file (links followed).
/// @param path the path.
/// @param[out] info the information; unchanged on failure.
/// @retval S_OK written.
/// @retval E_INVALIDARG `info` is null.
/// @retval E_FAIL the file cannot be examined (missing, no permission).
ExportedByKORPlatform HRESULT KORGetFileInfo(const KORUnicodeString& path, KORFileInfo* info);

/// @brief Splits a path at its last separator.
/// @param path the path.
/// @param[out] directory the part before the last separator, without it; empty when there is none.
/// @param[out] fileName the last component.
ExportedByKORPlatform void KORSplitPath(const KORUnicodeString& path, KORUnicodeString& directory,
                                        KORUnicodeString& fileName);

/// The host's open file (opaque).
struct KORFileHandleImpl;
/// An open file of KORFOpen, closed with KORFClose. Writing modes never follow a symbolic link;
/// a file written with "wb" is readable and writable by its owner only (0600).
using KORFileHandle = KORFileHandleImpl*;
/// @brief Opens a file.
/// @param path the path.
/// @param mode as in fopen: "rb" reads a regular file only (a FIFO or a device is refused, never
///   waited on); "wb" creates or truncates and "ab" appends, never through a symbolic link.
/// @param[out] handle the open file; null on failure.
/// @retval S_OK opened.
/// @retval E_INVALIDARG `handle` or `mode` is null.
/// @retval E_FAIL it cannot be opened so.
ExportedByKORPlatform HRESULT KORFOpen(const KORUnicodeString& path, const char* mode, KORFileHandle* handle);
/// @brief The size of an open file.
/// @param handle the file.
/// @param[out] size its size in bytes.
/// @retval S_OK written.
/// @retval E_INVALIDARG a null argument.
/// @retval E_FAIL it cannot be examined.
ExportedByKORPlatform HRESULT KORFSize(KORFileHandle handle, std::uint64_t* size);
/// @brief Reads from an open file (large reads run on several threads).
/// @param handle the file.
/// @param[out] buffer room for `size` bytes.
/// @param size how many bytes to read at most.
/// @param[out] count how many were read (fewer at the end of the file), or null.
/// @retval S_OK read.
/// @retval E_INVALIDARG a null handle, or a null buffer with a size.
/// @retval E_FAIL the read failed.
ExportedByKORPlatform HRESULT KORFRead(KORFileHandle handle, void* buffer, std::size_t size, std::size_t* count);
/// @brief Writes to an open file.
/// @param handle the file.
/// @param buffer the bytes.
/// @param size their count.
/// @param[out] count how many were written, or null.
/// @retval S_OK all were written.
/// @retval E_INVALIDARG a null handle, or a null buffer with a size.
/// @retval E_FAIL not all could be written.
ExportedByKORPlatform HRESULT KORFWrite(KORFileHandle handle, const void* buffer, std::size_t size, std::size_t* count);
/// @brief Closes an open file and frees its handle.
/// @param handle the file.
/// @retval S_OK closed.
/// @retval E_INVALIDARG a null handle.
/// @retval E_FAIL the close reported an error (data may not have reached the disk).
ExportedByKORPlatform HRESULT KORFClose(KORFileHandle handle);

/// @brief Copies a file; the target is created anew (an existing link is not followed), and a copy
///   that fails part way (a full disk, a read error) is removed again.
/// @param from the file copied.
/// @param to the copy.
/// @retval S_OK copied.
/// @retval E_FAIL either file could not be opened, or the copy failed.
ExportedByKORPlatform HRESULT KORCopyFile(const KORUnicodeString& from, const KORUnicodeString& to);
