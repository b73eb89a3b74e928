#include <LUMPublishCommon/platform/KORSysFiles.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include "KORParallelRead.h"

struct KORFileHandleImpl {
  std::FILE* file = nullptr;
};

namespace {

constexpr std::size_t kLargeRead = 16u << 20;

// Opens for writing without following a symbolic link at the last component, so a planted link
// cannot redirect the write into a file we did not create. What the host writes (an exported
// model, a document's copy) is for this user alone: 0600, also when an older file is rewritten.
int OpenForWriting(const char* path, bool append) {
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path, flags, 0600);
  if (fd >= 0 && !append && ::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void KORMakePath(const KORUnicodeString& directory, const KORUnicodeString& fileName, KORUnicodeString** path) {
  if (!path) return;
  std::string joined = directory.Utf8();
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += fileName.Utf8();
  *path = new (std::nothrow) KORUnicodeString(std::string_view(joined));
}

int KORFileAccess(const KORUnicodeString& path, int mode, int) { return KORFileAccess(path.ConvertToChar(), mode); }

int KORFileAccess(const char* path, int mode) {
  if (!path || !*path) return -1;
  // Existence is that of the name: a link counts even when it points nowhere, so that a caller
  // that replaces the file deletes the link instead of writing through it.
  struct stat st {};
  if (mode == 0) return ::lstat(path, &st) == 0 ? 0 : -1;
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  if (::access(path, how) != 0) return -1;
  // Only a regular file is a readable file: a directory is not, and opening a FIFO or a device
  // could wait for ever.
  if ((mode & 4) && (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))) return -1;
  return 0;
}

int KORDeleteFile(const KORUnicodeString& path) { return KORDeleteFile(path.ConvertToChar()); }

int KORDeleteFile(const char* path) {
  if (!path || !*path) return -1;
  return ::unlink(path) == 0 ? 0 : -1;
}

HRESULT KORGetFileInfo(const KORUnicodeString& path, KORFileInfo* info) {
  if (!info) return E_INVALIDARG;
  struct stat st {};
  if (::stat(path.ConvertToChar(), &st) != 0) return E_FAIL;
  info->Size = static_cast<std::uint64_t>(st.st_size);
  info->ModificationTime = static_cast<std::int64_t>(st.st_mtime);
  info->IsDirectory = S_ISDIR(st.st_mode);
  return S_OK;
}

void KORSplitPath(const KORUnicodeString& path, KORUnicodeString& directory, KORUnicodeString& fileName) {
  const std::string& p = path.Utf8();
  const std::size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) {
    directory = KORUnicodeString();
    fileName = path;
    return;
  }
  directory = KORUnicodeString(std::string_view(p).substr(0, slash));
  fileName = KORUnicodeString(std::string_view(p).substr(slash + 1));
}

HRESULT KORFOpen(const KORUnicodeString& path, const char* mode, KORFileHandle* handle) {
  if (!handle || !mode) return E_INVALIDARG;
  *handle = nullptr;
  const char* p = path.ConvertToChar();
  std::FILE* file = nullptr;
  if (mode[0] == 'r' && !std::strchr(mode, '+')) {
    // Opened without blocking (a FIFO would wait for a writer) and read only when regular.
    const int fd = ::open(p, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
      file = ::fdopen(fd, "rb");
    if (!file && fd >= 0) ::close(fd);
  } else if (mode[0] == 'w' || mode[0] == 'a') {
    const int fd = OpenForWriting(p, mode[0] == 'a');
    if (fd >= 0) {
      file = ::fdopen(fd, mode[0] == 'a' ? "ab" : "wb");
      if (!file) ::close(fd);
    }
  }
  if (!file) return E_FAIL;
  auto* impl = new (std::nothrow) KORFileHandleImpl{file};
  if (!impl) {
    std::fclose(file);
    return E_FAIL;
  }
  *handle = impl;
  return S_OK;
}

HRESULT KORFSize(KORFileHandle handle, std::uint64_t* size) {
  if (!handle || !size) return E_INVALIDARG;
  struct stat st {};
  if (::fstat(fileno(handle->file), &st) != 0) return E_FAIL;
  *size = static_cast<std::uint64_t>(st.st_size);
  return S_OK;
}

HRESULT KORFRead(KORFileHandle handle, void* buffer, std::size_t size, std::size_t* count) {
  if (!handle || (!buffer && size)) return E_INVALIDARG;
  if (size >= kLargeRead) {
    // Large reads bypass stdio (ftell accounts for what it buffered ahead) and go in parallel.
    struct stat st {};
    const long position = std::ftell(handle->file);
    if (position >= 0 && ::fstat(fileno(handle->file), &st) == 0 && S_ISREG(st.st_mode)) {
      const long long n = KORParallelRead(fileno(handle->file), buffer, size, static_cast<std::uint64_t>(position));
      if (n < 0 || std::fseek(handle->file, position + static_cast<long>(n), SEEK_SET) != 0) return E_FAIL;
      if (count) *count = static_cast<std::size_t>(n);
      return S_OK;
    }
  }
  const std::size_t n = std::fread(buffer, 1, size, handle->file);
  if (count) *count = n;
  return std::ferror(handle->file) ? E_FAIL : S_OK;
}

HRESULT KORFWrite(KORFileHandle handle, const void* buffer, std::size_t size, std::size_t* count) {
  if (!handle || (!buffer && size)) return E_INVALIDARG;
  const std::size_t n = std::fwrite(buffer, 1, size, handle->file);
  if (count) *count = n;
  return n == size ? S_OK : E_FAIL;
}

HRESULT KORFClose(KORFileHandle handle) {
  if (!handle) return E_INVALIDARG;
  const int rc = std::fclose(handle->file);
  delete handle;
  return rc == 0 ? S_OK : E_FAIL;
}

HRESULT KORCopyFile(const KORUnicodeString& from, const KORUnicodeString& to) {
  KORFileHandle in = nullptr;
  if (KORFOpen(from, "rb", &in) < 0) return E_FAIL;
  KORFileHandle out = nullptr;
  if (KORFOpen(to, "wb", &out) < 0) {
    KORFClose(in);
    return E_FAIL;
  }
  char buffer[1 << 16];
  HRESULT hr = S_OK;
  for (;;) {
    std::size_t n = 0;
    if (KORFRead(in, buffer, sizeof buffer, &n) < 0) {
      hr = E_FAIL;
      break;
    }
    if (n == 0) break;
    if (KORFWrite(out, buffer, n, nullptr) < 0) {
      hr = E_FAIL;
      break;
    }
  }
  KORFClose(in);
  if (KORFClose(out) < 0) hr = E_FAIL;
  // A copy cut short (a full disk, a read error) is no copy: nothing of it stays behind.
  if (hr < 0) KORDeleteFile(to);
  return hr;
}
