/*
 * Gives a finished file its final name in one step and forces written data to the storage device,
 * with one implementation for Windows and one for POSIX. To publish a file, sync it while it is
 * still open, close it, then rename it. A name already taken under keepExisting is an ordinary
 * outcome; other failures end in a StorageError that names the target.
 */
#include "app/platform/storage/file_publish.h"

#include "app/platform/base/errors.h"

#include <QDir>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace tirva {

namespace {

// Being [[noreturn]], it may stand as the last statement of a function that has to return a value.
[[noreturn]] void saveFailed(const QString& to, const QString& reason) {
  throw StorageError(QStringLiteral("Cannot save ") + QDir::toNativeSeparators(to) +
                     QStringLiteral(": ") + reason);
}

}  // namespace

#if defined(_WIN32)

RenameOutcome renameFile(const QString& from, const QString& to, RenameMode mode) {
  const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
  const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
  // Write-through makes the call wait until the move is on disk. Without MOVEFILE_COPY_ALLOWED, a
  // move to another volume fails instead of becoming a copy.
  DWORD flags = MOVEFILE_WRITE_THROUGH;
  if (mode == RenameMode::replaceExisting) flags |= MOVEFILE_REPLACE_EXISTING;
  if (MoveFileExW(source.c_str(), target.c_str(), flags)) return RenameOutcome::renamed;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return RenameOutcome::targetExists;
  }
  saveFailed(to, QStringLiteral("Windows error %1").arg(error));
}

void syncToStorage(QFileDevice& file) {
  // Qt's own buffer has to be emptied first, because the system call below sees only what has
  // reached the system.
  if (!file.flush()) saveFailed(file.fileName(), file.errorString());
  // QFileDevice gives a C runtime descriptor, while FlushFileBuffers needs the Windows handle
  // behind it. The file keeps ownership, so it is not closed here.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
  if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
    saveFailed(file.fileName(), QStringLiteral("Windows error %1").arg(GetLastError()));
  }
}

#else

namespace {

QString systemError(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Without RENAME_NOREPLACE (older kernels, some network file systems) a hard link claims the
// name just as exclusively; the temporary name is removed afterwards.
RenameOutcome linkWithoutReplacing(const QByteArray& source, const QByteArray& target,
                                   const QString& to) {
  // link() fails with EEXIST when the target exists, so checking and claiming the name are one
  // step.
  if (::link(source.constData(), target.constData()) != 0) {
    if (errno == EEXIST) return RenameOutcome::targetExists;
    saveFailed(to, systemError(errno));
  }
  ::unlink(source.constData());
  return RenameOutcome::renamed;
}

}  // namespace

RenameOutcome renameFile(const QString& from, const QString& to, RenameMode mode) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (mode == RenameMode::replaceExisting) {
    // rename() replaces an existing target atomically. Across file systems it fails, and the error
    // is thrown rather than a copy made.
    if (std::rename(source.constData(), target.constData()) != 0) {
      saveFailed(to, systemError(errno));
    }
    return RenameOutcome::renamed;
  }
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
      0) {
    return RenameOutcome::renamed;
  }
  const int error = errno;
  if (error == EEXIST) return RenameOutcome::targetExists;
  // These codes can mean that the kernel or the file system does not know the flag, so the hard
  // link is tried. Any other code, such as EACCES, is a real failure.
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
    return linkWithoutReplacing(source, target, to);
  }
  saveFailed(to, systemError(error));
}

void syncToStorage(QFileDevice& file) {
  // Same order as on Windows: first Qt's buffer goes to the system, then fsync() sends the
  // system's data to the device.
  if (!file.flush()) saveFailed(file.fileName(), file.errorString());
  if (::fsync(file.handle()) != 0) saveFailed(file.fileName(), systemError(errno));
}

#endif

}  // namespace tirva
