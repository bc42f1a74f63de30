/*
 * Keeps one user's register rows as a JSON file and reads them back. Reading and writing get their
 * path from one helper that throws for an id unfit as a file name, whereas removal makes the same
 * check and returns quietly. A file with another version or owner counts as absent, but one that
 * cannot be opened or has no rows object throws, so a caller must handle both outcomes.
 */
#include "app/codes/icd_register_cache.h"

#include "app/config/config_file_io.h"
#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/platform/base/errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tirva {

namespace {

// The id comes from the sign-in answer; only a plain name may become part of a path.
bool isPlainName(const QString& userId) {
  // A slash, a dot or an empty id does not match, so an id such as "../x" cannot lead out of the
  // folder.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
  return plain.match(userId).hasMatch();
}

QString cachePath(const QString& folder, const QString& userId) {
  if (!isPlainName(userId))
    throw StorageError(QStringLiteral("the user id cannot name a register cache file"));
  return QDir(folder).filePath(icdRegisterCacheFileName(userId));
}

}  // namespace

QString icdRegisterCacheFileName(const QString& userId) {
  return QStringLiteral("icd_register_vocabulary_") + userId + QStringLiteral(".json");
}

std::optional<CachedRegister> readRegisterCache(const QString& folder, const QString& userId) {
  const QString path = cachePath(folder, userId);
  QFile file(path);
  // A missing file is the normal first start and gives none; only a file that exists but does not
  // open is an error.
  if (!file.exists()) return std::nullopt;
  const QString name = icdRegisterCacheFileName(userId);
  if (!file.open(QIODevice::ReadOnly))
    throw StorageError(name + QStringLiteral(" cannot be read: ") + file.errorString());
  const Json document = config_json::decodeObjectText(file.readAll(), name);
  const Json* version = config_json::find(document, "schema_version");
  const Json* owner = config_json::find(document, "user_id");
  // Checked before the rows, so a file of another schema is passed over and not reported as
  // malformed. A missing field counts as a mismatch.
  if (!version || *version != kRegisterCacheSchemaVersion || !owner || *owner != Json(userId))
    return std::nullopt;
  const Json* rows = config_json::find(document, "rows");
  if (!rows || !rows->is_object())
    throw ConfigFormatError(name + QStringLiteral(": \"rows\" is not an object"));
  CachedRegister cached;
  for (const auto& [code, text] : rows->items())
    insertOrReplace(cached.rows, QString::fromStdString(code), config_json::plainText(text));
  if (cached.rows.isEmpty()) return std::nullopt;
  const Json* hash = config_json::find(document, "prompt_hash");
  // A missing hash becomes the empty text, which equals no computed prompt hash, so the next
  // refresh applies the register anew.
  cached.promptHash = hash ? config_json::plainText(*hash) : QString();
  return cached;
}

void writeRegisterCache(const QString& folder, const QString& userId, const QString& promptHash,
                        const CodeTextPairs& rows) {
  // Built first, so an unfit id throws before the folder is created.
  const QString path = cachePath(folder, userId);
  if (!QDir().mkpath(folder))
    throw StorageError(QStringLiteral("the configuration folder cannot be created"));
  Json rowObject = Json::object();
  for (const auto& [code, text] : rows) rowObject[code.toStdString()] = text;
  const Json document{{"schema_version", kRegisterCacheSchemaVersion},
                      {"user_id", userId},
                      {"prompt_hash", promptHash},
                      {"rows", rowObject}};
  writeFileAtomically(path, toJsonBytes(document));
}

void removeRegisterCache(const QString& folder, const QString& userId) {
  // No throw here: writing refuses such an id too, so there is no file of that name to delete.
  if (!isPlainName(userId)) return;
  QFile::remove(QDir(folder).filePath(icdRegisterCacheFileName(userId)));
}

}  // namespace tirva
