/*
 * Reads the file version out of a Windows executable held in memory. The constructor checks the
 * signatures and finds the optional header, from which the other methods derive their offsets.
 * fileVersion then walks the resource tree down to the fixed version block. Reads go through
 * readU16 and readU32, which throw past the end of the data, whereas a file that simply has no
 * version resource gives none.
 */
#include "app/auth/pe_file.h"

#include "app/auth/installer_signature.h"

namespace tirva {

namespace {

constexpr quint32 kSubdirectory = 0x80000000u;
constexpr quint32 kVersionResource = 16;
constexpr quint32 kFixedFileInfoSignature = 0xFEEF04BDu;
// VS_VERSIONINFO: three 16-bit fields and the key "VS_VERSION_INFO" in UTF-16, padded to 4.
constexpr qsizetype kFixedFileInfoOffset = 40;

[[noreturn]] void truncated() {
  throw InstallerSignatureError(QStringLiteral("not a PE file (truncated)"));
}

}  // namespace

PeFile::PeFile(const QByteArray& file) : file_(file) {
  if (!file_.startsWith("MZ")) throw InstallerSignatureError(QStringLiteral("not a PE file"));
  const qsizetype pe = readU32(0x3C);
  if (file_.mid(pe, 4) != QByteArrayLiteral("PE\0\0"))
    throw InstallerSignatureError(QStringLiteral("not a PE file"));
  // Skips the 4-byte signature and the 20-byte COFF header.
  optionalHeader_ = pe + 4 + 20;
  const quint16 magic = readU16(optionalHeader_);
  if (magic != 0x10B && magic != 0x20B)
    throw InstallerSignatureError(QStringLiteral("not a PE file (unknown optional header)"));
  pe32_ = magic == 0x10B;
}

quint16 PeFile::readU16(qsizetype offset) const {
  if (offset < 0 || offset + 2 > file_.size()) truncated();
  const auto* bytes = reinterpret_cast<const unsigned char*>(file_.constData() + offset);
  return quint16(bytes[0] | (bytes[1] << 8));
}

quint32 PeFile::readU32(qsizetype offset) const {
  if (offset < 0 || offset + 4 > file_.size()) truncated();
  const auto* bytes = reinterpret_cast<const unsigned char*>(file_.constData() + offset);
  // The top byte is widened to unsigned first, because 0x80 or more shifted by 24 does not fit a
  // signed int.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (quint32(bytes[3]) << 24);
}

qsizetype PeFile::dataDirectoryEntry(int index) const {
  const quint32 directories = readU32(optionalHeader_ + (pe32_ ? 92 : 108));
  if (quint32(index) >= directories) return -1;
  // Each directory entry takes 8 bytes, an RVA and a size. The PE32+ header is 16 bytes longer up
  // to this point, hence 112 instead of 96.
  return optionalHeader_ + (pe32_ ? 96 : 112) + 8 * index;
}

// Maps a memory address to a file position through the section table. With a section at 0x2000
// whose raw data starts at 0x600, rva 0x2010 gives 0x610. An address beyond a section's raw size
// has no bytes in the file and gives none.
std::optional<qsizetype> PeFile::fileOffset(quint32 rva) const {
  const qsizetype coff = optionalHeader_ - 20;
  const quint16 sections = readU16(coff + 2);
  const qsizetype table = optionalHeader_ + readU16(coff + 16);
  for (quint16 i = 0; i < sections; ++i) {
    const qsizetype header = table + 40 * i;
    const quint32 address = readU32(header + 12);
    const quint32 rawSize = readU32(header + 16);
    const quint32 rawOffset = readU32(header + 20);
    if (rva >= address && rva - address < rawSize) return qsizetype(rawOffset) + (rva - address);
  }
  return std::nullopt;
}

// Looks through the named and numbered entries that follow the 16-byte directory header; without
// an id the first entry wins.
std::optional<quint32> PeFile::resourceEntry(qsizetype directory, std::optional<quint32> id) const {
  const int count = readU16(directory + 12) + readU16(directory + 14);
  for (int i = 0; i < count; ++i) {
    const qsizetype entry = directory + 16 + 8 * i;
    if (!id || readU32(entry) == *id) return readU32(entry + 4);
  }
  return std::nullopt;
}

std::optional<AppVersion> PeFile::fileVersion() const {
  const qsizetype entry = dataDirectoryEntry(2);
  if (entry < 0 || readU32(entry) == 0) return std::nullopt;
  const std::optional<qsizetype> resources = fileOffset(readU32(entry));
  if (!resources) return std::nullopt;
  // Type, then name, then language: the first version resource of the first language.
  std::optional<quint32> next = resourceEntry(*resources, kVersionResource);
  for (int level = 0; level < 2 && next; ++level) {
    if (!(*next & kSubdirectory)) return std::nullopt;
    // Offsets inside the tree count from the start of the resources, with the top bit only marking
    // a subdirectory.
    next = resourceEntry(*resources + (*next & ~kSubdirectory), std::nullopt);
  }
  if (!next || (*next & kSubdirectory)) return std::nullopt;
  // The leaf's first field is an RVA, unlike the tree's own offsets, so it needs mapping again.
  const std::optional<qsizetype> block = fileOffset(readU32(*resources + *next));
  if (!block) return std::nullopt;
  // 6 bytes of fields and 32 of key with its terminator make 38, padded to 40.
  const qsizetype fixed = *block + kFixedFileInfoOffset;
  if (readU32(fixed) != kFixedFileInfoSignature) return std::nullopt;
  const quint32 high = readU32(fixed + 8);
  const quint32 low = readU32(fixed + 12);
  // High 0x00020005 and low 0x00070000 give 2.5.7.0.
  return AppVersion{int(high >> 16), int(high & 0xFFFF), int(low >> 16), int(low & 0xFFFF)};
}

}  // namespace tirva
