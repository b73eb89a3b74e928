#pragma once
#include <cstddef>
#include <cstdint>

#include "KORPlatformExport.h"
#include "KORResult.h"

class KORUnicodeString;

// File functions of the host. Paths are UTF-8 in their 8-bit form.

// Joins a directory and a file name with the path separator (an empty directory gives the file
// name alone). Allocates *path with new; the caller deletes it. *path is null on failure.
ExportedByKORPlatform void KORMakePath(const KORUnicodeString& directory, const KORUnicodeString& fileName,
                                       KORUnicodeString** path);

// Modes as in access(): 0 exists (the name itself; a symbolic link exists even when it points
// nowhere), 2 writable, 4 readable. Answers 0 when the test passes, -1 otherwise.
ExportedByKORPlatform int KORFileAccess(const KORUnicodeString& path, int mode, int reserved);
ExportedByKORPlatform int KORFileAccess(const char* path, int mode);

// Answers 0 when the file was deleted, -1 otherwise.
ExportedByKORPlatform int KORDeleteFile(const KORUnicodeString& path);
ExportedByKORPlatform int KORDeleteFile(const char* path);

struct KORFileInfo {
  std::uint64_t Size = 0;           // bytes
  std::int64_t ModificationTime = 0;  // seconds since the epoch
  bool IsDirectory = false;
};
ExportedByKORPlatform HRESULT KORGetFileInfo(const KORUnicodeString& path, KORFileInfo* info);

// Splits a path at its last separator into the directory (without the separator) and the last
// component. A path without separator gives an empty directory.
ExportedByKORPlatform void KORSplitPath(const KORUnicodeString& path, KORUnicodeString& directory,
                                        KORUnicodeString& fileName);

// Buffered file access. Modes as in fopen ("rb", "wb", "ab"). Writing modes never follow a
// symbolic link; a file written with "wb" is readable and writable by its owner only (0600).
// Every operation answers S_OK or E_FAIL.
struct KORFileHandleImpl;
using KORFileHandle = KORFileHandleImpl*;
ExportedByKORPlatform HRESULT KORFOpen(const KORUnicodeString& path, const char* mode, KORFileHandle* handle);
ExportedByKORPlatform HRESULT KORFSize(KORFileHandle handle, std::uint64_t* size);
ExportedByKORPlatform HRESULT KORFRead(KORFileHandle handle, void* buffer, std::size_t size, std::size_t* count);
ExportedByKORPlatform HRESULT KORFWrite(KORFileHandle handle, const void* buffer, std::size_t size, std::size_t* count);
ExportedByKORPlatform HRESULT KORFClose(KORFileHandle handle);

// Copies a file; answers S_OK or E_FAIL. The target is created anew (an existing link is not
// followed); a copy that fails part way (a full disk, a read error) is removed again.
ExportedByKORPlatform HRESULT KORCopyFile(const KORUnicodeString& from, const KORUnicodeString& to);
