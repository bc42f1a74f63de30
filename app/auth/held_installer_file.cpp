/*
 * Keeps one file open from construction to destruction and reads it whole through that open file.
 * Windows uses a raw file handle and other systems a QFile, each inside its own Handle, so the
 * class looks the same to callers. An open or read that fails ends in a StorageError naming the
 * path.
 */
#include "app/auth/held_installer_file.h"

#include "app/platform/base/errors.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <QFile>
#endif

namespace tirva {

namespace {

[[noreturn]] void failed(const QString& path, const QString& reason) {
  throw StorageError(QStringLiteral("cannot read installer ") + path + QStringLiteral(": ") +
                     reason);
}

}  // namespace

#if defined(_WIN32)

struct HeldInstallerFile::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
  ~Handle() {
    // A failed open leaves the invalid value, and there is nothing to close then.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

HeldInstallerFile::HeldInstallerFile(const QString& path)
    : path_(path), handle_(std::make_unique<Handle>()) {
  const std::wstring name = path.toStdWString();
  handle_->file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_->file == INVALID_HANDLE_VALUE)
    failed(path, QStringLiteral("error %1").arg(GetLastError()));
}

QByteArray HeldInstallerFile::readAll() {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_->file, &size) || size.QuadPart > 512LL * 1024 * 1024)
    failed(path_, QStringLiteral("unknown or excessive size"));
  QByteArray content(qsizetype(size.QuadPart), Qt::Uninitialized);
  LARGE_INTEGER start{};
  // Back to the start, so that a second call returns the whole file again.
  SetFilePointerEx(handle_->file, start, nullptr, FILE_BEGIN);
  qsizetype done = 0;
  while (done < content.size()) {
    DWORD read = 0;
    // At most 1 MiB a call: a file of 2.5 MiB takes reads of 1, 1 and 0.5 MiB.
    const DWORD chunk = DWORD(qMin<qsizetype>(content.size() - done, 1 << 20));
    // Zero bytes before the stated size counts as a failure; otherwise the loop would never end.
    if (!ReadFile(handle_->file, content.data() + done, chunk, &read, nullptr) || read == 0)
      failed(path_, QStringLiteral("error %1").arg(GetLastError()));
    done += read;
  }
  return content;
}

#else

struct HeldInstallerFile::Handle {
  QFile file;
};

HeldInstallerFile::HeldInstallerFile(const QString& path)
    : path_(path), handle_(std::make_unique<Handle>()) {
  handle_->file.setFileName(path);
  if (!handle_->file.open(QIODevice::ReadOnly)) failed(path, handle_->file.errorString());
}

QByteArray HeldInstallerFile::readAll() {
  if (!handle_->file.seek(0)) failed(path_, handle_->file.errorString());
  const QByteArray content = handle_->file.readAll();
  // QFile::readAll reports no failure itself, so a partial result shows only in error().
  if (handle_->file.error() != QFileDevice::NoError) failed(path_, handle_->file.errorString());
  return content;
}

#endif

// Defined here because unique_ptr needs the complete Handle to delete it.
HeldInstallerFile::~HeldInstallerFile() = default;

}  // namespace tirva
