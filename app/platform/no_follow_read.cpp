/*
 * Reads a whole file into memory without following a link in the last part of its path, with one
 * variant for Windows and one for POSIX. Each opens the file first and then asks the open handle,
 * not the path, for type, size and time, so the checks and the read concern the same file even if
 * the name is given to another one meanwhile. Both hand a small read function to a shared loop,
 * which applies the size limit and sets the final status.
 */
#include "app/platform/no_follow_read.h"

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
  // A file of exactly `maxBytes` is still read. The caller fills in size and time beforehand, so
  // they are there for tooLarge as well.
  if (result.size > maxBytes) {
    result.status = NoFollowRead::Status::tooLarge;
    return;
  }
  result.bytes.resize(result.size);
  qint64 total = 0;
  // One read may give less than asked: for 10 bytes, reads of 6 and 4 end the loop. Bytes appended
  // after the open are not picked up.
  while (total < result.size) {
    const qint64 got = readSome(result.bytes.data() + total, result.size - total, result.error);
    if (got < 0) {
      // `bytes` keeps its full resized length here, so its contents count only when the status is
      // `read`.
      result.status = NoFollowRead::Status::openFailed;
      return;
    }
    if (got == 0) break;  // shorter than it was a moment ago: the next look sees the change
    total += got;
  }
  // Cuts the unfilled tail of a file that shrank: with 6 of 10 bytes read, `bytes` holds 6 while
  // `size` still says 10.
  result.bytes.truncate(total);
  result.status = NoFollowRead::Status::read;
}

}  // namespace

#if defined(_WIN32)

namespace {

// Closes the handle on every return path. Create it only for a valid handle, and do not copy it,
// or the handle is closed twice.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() { CloseHandle(handle); }
};

// Call this directly after the failed function, since a later Windows call may overwrite the error
// code.
QString lastWindowsError() {
  return qt_error_string(static_cast<int>(GetLastError()));
}

}  // namespace

NoFollowRead readWithoutFollowingLinks(const QString& path, qint64 maxBytes) {
  NoFollowRead result;
  const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction itself, never what it points to.
  const HANDLE handle = CreateFileW(
      native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    result.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                        ? NoFollowRead::Status::missing
                        : NoFollowRead::Status::openFailed;
    result.error = qt_error_string(static_cast<int>(error));
    return result;
  }
  const HandleCloser closer{handle};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    result.status = NoFollowRead::Status::openFailed;
    result.error = lastWindowsError();
    return result;
  }
  // Tested before the folder check, because a junction has both attributes and would otherwise be
  // answered as notRegular.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    result.status = NoFollowRead::Status::link;
    return result;
  }
  // Folders get this far only because FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open them.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(handle) != FILE_TYPE_DISK) {
    result.status = NoFollowRead::Status::notRegular;
    return result;
  }
  // Joins two 32-bit halves: high 1 and low 5 make 4294967301 bytes.
  result.size = static_cast<qint64>((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  // Counts steps of 100 ns, while the POSIX variant counts single nanoseconds from another epoch,
  // so compare values of one platform only.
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

#else

namespace {

struct DescriptorCloser {
  int descriptor;
  ~DescriptorCloser() { ::close(descriptor); }
};

}  // namespace

NoFollowRead readWithoutFollowingLinks(const QString& path, qint64 maxBytes) {
  NoFollowRead result;
  // O_NONBLOCK: a pipe planted under a watched name must not hang the caller in open().
  const int descriptor =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    // Saved at once, because later calls may change errno. O_NOFOLLOW makes open() fail with ELOOP
    // when the last component is a link.
    const int error = errno;
    result.status = error == ENOENT  ? NoFollowRead::Status::missing
                    : error == ELOOP ? NoFollowRead::Status::link
                                     : NoFollowRead::Status::openFailed;
    result.error = qt_error_string(error);
    return result;
  }
  const DescriptorCloser closer{descriptor};
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    result.status = NoFollowRead::Status::openFailed;
    result.error = qt_error_string(errno);
    return result;
  }
  // Folders and pipes can be opened with these flags, so they are sorted out here, before any
  // read.
  if (!S_ISREG(info.st_mode)) {
    result.status = NoFollowRead::Status::notRegular;
    return result;
  }
  result.size = static_cast<qint64>(info.st_size);
  // Nanoseconds since 1970: 2 s and 5 ns give 2000000005.
  result.modifiedTicks =
      static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  readOpenedFile(result, maxBytes, [descriptor](char* into, qint64 count, QString& error) {
    for (;;) {
      const ssize_t got = ::read(descriptor, into, static_cast<size_t>(count));
      if (got >= 0) return static_cast<qint64>(got);
      // EINTR means a signal came before any data was read, so the same read is tried again.
      if (errno != EINTR) {
        error = qt_error_string(errno);
        return qint64{-1};
      }
    }
  });
  return result;
}

#endif

}  // namespace tirva
