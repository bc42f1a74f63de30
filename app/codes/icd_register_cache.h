#pragma once

#include "app/codes/icd_register_rows.h"

#include <QString>

#include <optional>

// The per-user copy of the ICD register in the configuration folder, so that the register is
// there at once on the next start: "icd_register_vocabulary_<user id>.json" holding
// {"schema_version": 1, "user_id", "prompt_hash", "rows": {code: text, ...}}.
namespace tirva {

inline constexpr int kRegisterCacheSchemaVersion = 1;

QString icdRegisterCacheFileName(const QString& userId);

struct CachedRegister {
  QString promptHash;
  CodeTextPairs rows;
};

// None when the user has no file, or the file is of another schema version or user, or holds
// no rows. Throws StorageError or ConfigFormatError (naming the file, never its content) when
// it cannot be read or is malformed.
std::optional<CachedRegister> readRegisterCache(const QString& folder, const QString& userId);
// Creates the folder when missing and replaces the file as a whole. Throws StorageError.
void writeRegisterCache(const QString& folder, const QString& userId, const QString& promptHash,
                        const CodeTextPairs& rows);
// Deletes the user's file when there is one; failures are ignored.
void removeRegisterCache(const QString& folder, const QString& userId);

}  // namespace tirva
