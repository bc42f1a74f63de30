#pragma once

#include "app/core/app_version.h"

#include <QByteArray>

#include <optional>

namespace tirva {

// A Windows program file (PE) read for its signature check: its headers, data directories and
// version resource. Every read stays inside the file; a truncated or malformed header throws
// InstallerSignatureError.
class PeFile {
public:
  // Throws unless the file starts with the DOS and PE headers and a known optional header.
  explicit PeFile(const QByteArray& file);

  const QByteArray& bytes() const { return file_; }
  quint16 readU16(qsizetype offset) const;
  quint32 readU32(qsizetype offset) const;

  qsizetype checksumOffset() const { return optionalHeader_ + 64; }
  // The file offset of the data directory entry `index` (4: certificate table, 2: resources).
  qsizetype dataDirectoryEntry(int index) const;
  // The stated FILEVERSION a.b.c.d as major, minor, patch and build; none without a version
  // resource.
  std::optional<AppVersion> fileVersion() const;

private:
  // The file offset of a relative virtual address, through the section table.
  std::optional<qsizetype> fileOffset(quint32 rva) const;
  // The first entry of a resource directory at `directory` with the id `id` (any id when none),
  // as its offset value (high bit: a sub-directory).
  std::optional<quint32> resourceEntry(qsizetype directory, std::optional<quint32> id) const;

  QByteArray file_;
  qsizetype optionalHeader_ = 0;
  bool pe32_ = false;
};

}  // namespace tirva
