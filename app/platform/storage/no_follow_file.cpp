#include "app/platform/storage/no_follow_file.h"

#include "app/platform/base/errors.h"

#include <QDir>
#include <QFile>

#if defined(_WIN32)
#include <windows.h>

#include <cstring>
#include <vector>
#else
#include <fcntl.h>
#include <stdio.h>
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
    case NoFollowRead::Status::hardLinked:
      throw StorageError(shown + QStringLiteral(": more than one name (a hard link), not written"));
    default:
      throw StorageError(shown + QStringLiteral(": ") + error);
  }
}

// A move refused at the open, for the same reasons as a read.
NoFollowMove refusedMove(NoFollowRead::Status status, const QString& error) {
  switch (status) {
    case NoFollowRead::Status::missing:
      return {NoFollowMove::Status::missing, error};
    case NoFollowRead::Status::link:
      return {NoFollowMove::Status::link, error};
    case NoFollowRead::Status::notRegular:
      return {NoFollowMove::Status::notRegular, error};
    case NoFollowRead::Status::hardLinked:
      return {NoFollowMove::Status::hardLinked, error};
    default:
      return {NoFollowMove::Status::failed, error};
  }
}

// Copies everything `readSome` gives to `writeSome` (each as in readOpenedFile and
// writeOpenedFile); answers the error, empty on success.
template <typename ReadSome, typename WriteSome>
QString copyOpenedFile(ReadSome readSome, WriteSome writeSome) {
  QByteArray chunk(64 * 1024, Qt::Uninitialized);
  QString error;
  for (;;) {
    const qint64 got = readSome(chunk.data(), chunk.size(), error);
    if (got < 0) return error;
    if (got == 0) return {};
    for (qint64 written = 0; written < got;) {
      const qint64 put = writeSome(chunk.constData() + written, got - written, error);
      if (put < 0) return error;
      written += put;
    }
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
  else if (info.nNumberOfLinks > 1)
    status = NoFollowRead::Status::hardLinked;
  else
    return handle;
  CloseHandle(handle);
  return INVALID_HANDLE_VALUE;
}

// Reads and writes of one handle, as readOpenedFile and writeOpenedFile take them.
qint64 readHandle(HANDLE handle, char* into, qint64 count, QString& error) {
  DWORD got = 0;
  if (!ReadFile(handle, into, static_cast<DWORD>(count), &got, nullptr)) {
    error = lastWindowsError();
    return -1;
  }
  return got;
}

qint64 writeHandle(HANDLE handle, const char* from, qint64 count, QString& error) {
  DWORD put = 0;
  if (!WriteFile(handle, from, static_cast<DWORD>(count), &put, nullptr)) {
    error = lastWindowsError();
    return -1;
  }
  return put;
}

// Removes the file of `handle` once the last handle of it closes.
bool deleteOnClose(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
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
  readOpenedFile(result, maxBytes, [handle](char* into, qint64 count, QString& error) {
    return readHandle(handle, into, count, error);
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
  writeOpenedFile(path, bytes, [handle](const char* from, qint64 count, QString& error) {
    return writeHandle(handle, from, count, error);
  });
}

NoFollowMove moveWithoutFollowingLinks(const QString& path, const QString& target) {
  NoFollowRead::Status status = NoFollowRead::Status::openFailed;
  QString error;
  BY_HANDLE_FILE_INFORMATION info;
  const HANDLE handle =
      openRegularFile(path, GENERIC_READ | DELETE, OPEN_EXISTING, status, error, info);
  if (handle == INVALID_HANDLE_VALUE) return refusedMove(status, error);
  const HandleCloser closer{handle};
  // Renamed through the handle: what moves is the file that was checked.
  const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
  const DWORD nameBytes = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = nameBytes;
  std::memcpy(rename->FileName, to.c_str(), nameBytes);
  if (SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
    return {NoFollowMove::Status::moved, {}};
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
    return {NoFollowMove::Status::targetExists, qt_error_string(static_cast<int>(code))};
  if (code != ERROR_NOT_SAME_DEVICE)
    return {NoFollowMove::Status::failed, qt_error_string(static_cast<int>(code))};
  // Another volume: a copy of the checked file, then its name removed through the handle.
  const HANDLE copy = CreateFileW(to.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (copy == INVALID_HANDLE_VALUE) {
    const DWORD failure = GetLastError();
    return {failure == ERROR_FILE_EXISTS ? NoFollowMove::Status::targetExists
                                         : NoFollowMove::Status::failed,
            qt_error_string(static_cast<int>(failure))};
  }
  const HandleCloser copyCloser{copy};
  const QString copyError = copyOpenedFile(
      [handle](char* into, qint64 count, QString& failure) {
        return readHandle(handle, into, count, failure);
      },
      [copy](const char* from, qint64 count, QString& failure) {
        return writeHandle(copy, from, count, failure);
      });
  if (!copyError.isEmpty()) {
    deleteOnClose(copy);
    return {NoFollowMove::Status::failed, copyError};
  }
  if (!deleteOnClose(handle)) {
    const QString failure = lastWindowsError();
    deleteOnClose(copy);
    return {NoFollowMove::Status::failed, failure};
  }
  return {NoFollowMove::Status::moved, {}};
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
  else if (info.st_nlink > 1)
    status = NoFollowRead::Status::hardLinked;
  else
    return descriptor;
  ::close(descriptor);
  return -1;
}

// Whether `name` (not followed) is the file `checked` describes.
bool namesFile(const QByteArray& name, const struct stat& checked) {
  struct stat now {};
  return ::lstat(name.constData(), &now) == 0 && now.st_dev == checked.st_dev &&
         now.st_ino == checked.st_ino;
}

// Renames without replacing anything; answers 0, or -1 with errno set.
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL) return -1;
  // A file system that cannot rename without replacing (some network shares): the target is
  // looked at first, with a moment between the look and the rename.
  struct stat existing {};
  if (::lstat(to.constData(), &existing) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.constData(), to.constData());
}

// The move across volumes: a copy read from the checked file's descriptor into a new file, then
// the source name removed while it still is that file.
NoFollowMove copyThenRemove(int source, const struct stat& checked, const QByteArray& from,
                            const QByteArray& to) {
  const int target = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            checked.st_mode & 0777);
  if (target < 0) {
    const int code = errno;
    return {code == EEXIST ? NoFollowMove::Status::targetExists : NoFollowMove::Status::failed,
            qt_error_string(code)};
  }
  const DescriptorCloser closer{target};
  const auto removeCopy = [&to] { ::unlink(to.constData()); };
  const QString copyError = copyOpenedFile(
      [source](char* into, qint64 count, QString& error) {
        return withoutInterruptions([&] { return ::read(source, into, size_t(count)); }, error);
      },
      [target](const char* put, qint64 count, QString& error) {
        return withoutInterruptions([&] { return ::write(target, put, size_t(count)); }, error);
      });
  if (!copyError.isEmpty()) {
    removeCopy();
    return {NoFollowMove::Status::failed, copyError};
  }
  if (!namesFile(from, checked)) {
    removeCopy();
    return {NoFollowMove::Status::failed, QStringLiteral("the file changed while it was moved")};
  }
  if (::unlink(from.constData()) != 0) {
    const QString error = qt_error_string(errno);
    removeCopy();
    return {NoFollowMove::Status::failed, error};
  }
  return {NoFollowMove::Status::moved, {}};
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

NoFollowMove moveWithoutFollowingLinks(const QString& path, const QString& target) {
  NoFollowRead::Status status = NoFollowRead::Status::openFailed;
  QString error;
  struct stat checked {};
  const int descriptor = openRegularFile(path, O_RDONLY, status, error, checked);
  if (descriptor < 0) return refusedMove(status, error);
  const DescriptorCloser closer{descriptor};
  const QByteArray from = QFile::encodeName(path);
  const QByteArray to = QFile::encodeName(target);
  if (renameWithoutReplacing(from, to) == 0) {
    if (namesFile(to, checked)) return {NoFollowMove::Status::moved, {}};
    // Another file took the name between the check and the rename: it goes back.
    renameWithoutReplacing(to, from);
    return {NoFollowMove::Status::failed, QStringLiteral("the file changed while it was moved")};
  }
  const int code = errno;
  if (code == EEXIST) return {NoFollowMove::Status::targetExists, qt_error_string(code)};
  if (code == ENOENT) return {NoFollowMove::Status::missing, qt_error_string(code)};
  if (code != EXDEV) return {NoFollowMove::Status::failed, qt_error_string(code)};
  return copyThenRemove(descriptor, checked, from, to);
}

#endif

}  // namespace tirva
