#include "app/platform/storage/no_follow_file.h"

#include "app/platform/base/errors.h"

#include <QDir>
#include <QFile>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tirva {

namespace {

// After the open, the same on every platform: the size check and the read. `readSome` reads
// at most `count` bytes to `into` and answers how many (0 at the end), or -1 with `error` set.
template <typename ReadSome>
void readOpenedFile(NoFollowRead& result, qint64 maxBytes, ReadSome readSome) {
  if (result.size > maxBytes) {
    result.status = NoFollowRead::Status::tooLarge;
    return;
  }
  result.bytes.resize(result.size);
  qint64 total = 0;
  while (total < result.size) {
    const qint64 got = readSome(result.bytes.data() + total, result.size - total, result.error);
    if (got < 0) {
      result.status = NoFollowRead::Status::openFailed;
      return;
    }
    if (got == 0) break;  // shorter than it was a moment ago: the next look sees the change
    total += got;
  }
  result.bytes.truncate(total);
  result.status = NoFollowRead::Status::read;
}

// The same on every platform: writes all of `bytes` with `writeSome`, which writes at most
// `count` bytes from `from` and answers how many, or -1 with `error` set.
template <typename WriteSome>
void writeOpenedFile(const QString& path, const QByteArray& bytes, WriteSome writeSome) {
  QString error;
  for (qint64 written = 0; written < bytes.size();) {
    const qint64 put = writeSome(bytes.constData() + written, bytes.size() - written, error);
    if (put < 0) throw StorageError(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
    written += put;
  }
}

// Why `path` was not opened for appending.
[[noreturn]] void refuseAppend(const QString& path, NoFollowRead::Status status,
                               const QString& error) {
  const QString shown = QDir::toNativeSeparators(path);
  switch (status) {
    case NoFollowRead::Status::link:
      throw StorageError(shown + QStringLiteral(": a link, not followed"));
    case NoFollowRead::Status::notRegular:
      throw StorageError(shown + QStringLiteral(": not a regular file"));
    default:
      throw StorageError(shown + QStringLiteral(": ") + error);
  }
}

}  // namespace

#if defined(_WIN32)

namespace {

struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() { CloseHandle(handle); }
};

QString lastWindowsError() {
  return qt_error_string(static_cast<int>(GetLastError()));
}

// Opens `path` itself, never what a link or junction points to
// (FILE_FLAG_OPEN_REPARSE_POINT), and answers the handle of a regular file with its
// information, or INVALID_HANDLE_VALUE with `status` and `error` saying why not.
HANDLE openRegularFile(const QString& path, DWORD access, DWORD disposition,
                       NoFollowRead::Status& status, QString& error,
                       BY_HANDLE_FILE_INFORMATION& info) {
  const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
  const HANDLE handle =
      CreateFileW(native.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    status = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                 ? NoFollowRead::Status::missing
                 : NoFollowRead::Status::openFailed;
    error = qt_error_string(static_cast<int>(code));
    return INVALID_HANDLE_VALUE;
  }
  status = NoFollowRead::Status::openFailed;
  if (!GetFileInformationByHandle(handle, &info))
    error = lastWindowsError();
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    status = NoFollowRead::Status::link;
  else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
           GetFileType(handle) != FILE_TYPE_DISK)
    status = NoFollowRead::Status::notRegular;
  else
    return handle;
  CloseHandle(handle);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

NoFollowRead readWithoutFollowingLinks(const QString& path, qint64 maxBytes) {
  NoFollowRead result;
  BY_HANDLE_FILE_INFORMATION info;
  const HANDLE handle =
      openRegularFile(path, GENERIC_READ, OPEN_EXISTING, result.status, result.error, info);
  if (handle == INVALID_HANDLE_VALUE) return result;
  const HandleCloser closer{handle};
  result.size = static_cast<qint64>((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  result.modifiedTicks = static_cast<qint64>((quint64(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                             info.ftLastWriteTime.dwLowDateTime);
  readOpenedFile(result, maxBytes, [handle](char* into, qint64 count, QString& error) -> qint64 {
    DWORD got = 0;
    if (!ReadFile(handle, into, static_cast<DWORD>(count), &got, nullptr)) {
      error = lastWindowsError();
      return -1;
    }
    return got;
  });
  return result;
}

void appendWithoutFollowingLinks(const QString& path, const QByteArray& bytes) {
  NoFollowRead::Status status = NoFollowRead::Status::openFailed;
  QString error;
  BY_HANDLE_FILE_INFORMATION info;
  // FILE_APPEND_DATA alone: every write goes to the end of the file.
  const HANDLE handle = openRegularFile(path, FILE_APPEND_DATA, OPEN_ALWAYS, status, error, info);
  if (handle == INVALID_HANDLE_VALUE) refuseAppend(path, status, error);
  const HandleCloser closer{handle};
  writeOpenedFile(path, bytes, [handle](const char* from, qint64 count, QString& error) -> qint64 {
    DWORD put = 0;
    if (!WriteFile(handle, from, static_cast<DWORD>(count), &put, nullptr)) {
      error = lastWindowsError();
      return -1;
    }
    return put;
  });
}

#else

namespace {

struct DescriptorCloser {
  int descriptor;
  ~DescriptorCloser() { ::close(descriptor); }
};

// Runs a read or write `call` again while a signal interrupts it; answers its count, or -1
// with `error` set.
template <typename Call>
qint64 withoutInterruptions(Call call, QString& error) {
  for (;;) {
    const ssize_t count = call();
    if (count >= 0) return static_cast<qint64>(count);
    if (errno != EINTR) {
      error = qt_error_string(errno);
      return -1;
    }
  }
}

// Opens `path` with `flags`, never through a link in its last component (O_NOFOLLOW) and
// never blocking on a pipe planted under the name (O_NONBLOCK), and answers the descriptor of
// a regular file with its information, or -1 with `status` and `error` saying why not.
int openRegularFile(const QString& path, int flags, NoFollowRead::Status& status, QString& error,
                    struct stat& info) {
  const int descriptor = ::open(QFile::encodeName(path).constData(),
                                flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    const int code = errno;
    status = code == ENOENT  ? NoFollowRead::Status::missing
             : code == ELOOP ? NoFollowRead::Status::link
                             : NoFollowRead::Status::openFailed;
    error = qt_error_string(code);
    return -1;
  }
  status = NoFollowRead::Status::openFailed;
  if (::fstat(descriptor, &info) != 0)
    error = qt_error_string(errno);
  else if (!S_ISREG(info.st_mode))
    status = NoFollowRead::Status::notRegular;
  else
    return descriptor;
  ::close(descriptor);
  return -1;
}

}  // namespace

NoFollowRead readWithoutFollowingLinks(const QString& path, qint64 maxBytes) {
  NoFollowRead result;
  struct stat info {};
  const int descriptor = openRegularFile(path, O_RDONLY, result.status, result.error, info);
  if (descriptor < 0) return result;
  const DescriptorCloser closer{descriptor};
  result.size = static_cast<qint64>(info.st_size);
  result.modifiedTicks =
      static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  readOpenedFile(result, maxBytes, [descriptor](char* into, qint64 count, QString& error) {
    return withoutInterruptions([&] { return ::read(descriptor, into, size_t(count)); }, error);
  });
  return result;
}

void appendWithoutFollowingLinks(const QString& path, const QByteArray& bytes) {
  NoFollowRead::Status status = NoFollowRead::Status::openFailed;
  QString error;
  struct stat info {};
  const int descriptor = openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, status, error, info);
  if (descriptor < 0) refuseAppend(path, status, error);
  const DescriptorCloser closer{descriptor};
  writeOpenedFile(path, bytes, [descriptor](const char* from, qint64 count, QString& error) {
    return withoutInterruptions([&] { return ::write(descriptor, from, size_t(count)); }, error);
  });
}

#endif

}  // namespace tirva
