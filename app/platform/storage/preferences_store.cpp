/*
 * Keeps typed settings as text in an INI file through QSettings. The typed getters and setters
 * only convert: a getter passes what the virtual read() gives through one parser, and a setter
 * hands write() a form which that parser accepts. The file-backed store flushes after each change
 * and turns a failed flush into StorageError. Its constructor checks the existing file first, so
 * that an unreadable one is copied before anything rewrites it. The failing store throws from its
 * overrides, so the typed calls built on them fail too.
 */
#include "app/platform/storage/preferences_store.h"

#include "app/platform/base/errors.h"
#include "app/platform/storage/unreadable_stored_data.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>

namespace tirva {

namespace {

// INI files keep no types: every scalar comes back as text, so each getter parses its own.
std::optional<bool> asBool(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  const QString text = value.toString();
  // Only the exact words setBool writes count: "1" or "TRUE" answers nothing, where
  // QVariant::toBool() would give true.
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

std::optional<qint64> asInt(const QVariant& value) {
  bool ok = false;
  // The whole text must be a number in range: "42" gives 42, while "4.5" or an empty text clears
  // ok and answers nothing.
  const qint64 number = value.toString().toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<double> asDouble(const QVariant& value) {
  bool ok = false;
  const double number = value.toString().toDouble(&ok);
  return ok ? std::optional<double>(number) : std::nullopt;
}

// INI also folds a one-element list into a plain text and an empty list into an invalid value.
std::optional<QStringList> asStringList(const QVariant& value) {
  // convert() has already answered an absent key, so an invalid value here belongs to a key that
  // exists: a stored empty list stays distinct from no list.
  if (!value.isValid()) return QStringList{};
  if (value.typeId() == QMetaType::QString) return QStringList{value.toString()};
  return value.toStringList();
}

std::optional<QString> asString(const QVariant& value) {
  // A list is no text; without this check toString() would turn one of several entries into an
  // empty string.
  if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
    return std::nullopt;
  }
  return value.toString();
}

template <typename T, typename Convert>
std::optional<T> convert(const std::optional<QVariant>& value, Convert convertValue) {
  if (!value) return std::nullopt;
  return convertValue(*value);
}

}  // namespace

QCoro::Task<std::optional<QString>> PreferencesStore::getString(QString key) {
  co_return convert<QString>(co_await read(std::move(key)), asString);
}
QCoro::Task<std::optional<bool>> PreferencesStore::getBool(QString key) {
  co_return convert<bool>(co_await read(std::move(key)), asBool);
}
QCoro::Task<std::optional<qint64>> PreferencesStore::getInt(QString key) {
  co_return convert<qint64>(co_await read(std::move(key)), asInt);
}
QCoro::Task<std::optional<double>> PreferencesStore::getDouble(QString key) {
  co_return convert<double>(co_await read(std::move(key)), asDouble);
}
QCoro::Task<std::optional<QStringList>> PreferencesStore::getStringList(QString key) {
  co_return convert<QStringList>(co_await read(std::move(key)), asStringList);
}

// The setters hand back the task of write() itself, so a StorageError thrown there reaches whoever
// awaits that task.
QCoro::Task<> PreferencesStore::setString(QString key, QString value) {
  return write(std::move(key), value);
}
QCoro::Task<> PreferencesStore::setBool(QString key, bool value) {
  return write(std::move(key), value ? QStringLiteral("true") : QStringLiteral("false"));
}
QCoro::Task<> PreferencesStore::setInt(QString key, qint64 value) {
  return write(std::move(key), QString::number(value));
}
QCoro::Task<> PreferencesStore::setDouble(QString key, double value) {
  // Seventeen significant digits bring every finite double back exactly; with the default six,
  // 0.1234567 would return as 0.123457.
  return write(std::move(key), QString::number(value, 'g', 17));
}
QCoro::Task<> PreferencesStore::setStringList(QString key, QStringList value) {
  return write(std::move(key), QVariant(value));
}

namespace {

// What makes a stored preferences file unreadable as it is: bytes that are no UTF-8 (the store
// would turn them into U+FFFD at its next write) or a file it cannot parse.
std::optional<QString> unreadableProblem(const QString& filePath, QSettings& settings) {
  QFile file(filePath);
  // A missing file is no problem, while one that exists but cannot be opened is.
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("Preferences file could not be read: ") + file.errorString();
  const QByteArray bytes = file.readAll();
  QStringDecoder decoder(QStringDecoder::Utf8);
  // The decoder's call returns a lazy proxy, and its conversion to QString does the decoding.
  // Without this otherwise unused variable hasError() would have nothing to report.
  [[maybe_unused]] const QString decoded = decoder(bytes);
  if (decoder.hasError()) return QStringLiteral("Preferences file holds bytes that are no UTF-8");
  settings.allKeys();  // parses the file
  if (settings.status() == QSettings::FormatError)
    return QStringLiteral("Preferences file is malformed");
  return std::nullopt;
}

}  // namespace

// Before anything rewrites a file it cannot read as it is, its bytes are copied beside it.
SettingsPreferencesStore::SettingsPreferencesStore(QString filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
  // An unreadable file does not stop construction: it is reported, and the report names the copy
  // only when keepUnreadableCopy() returned a path.
  if (const std::optional<QString> problem = unreadableProblem(filePath, *settings_)) {
    const QString copy = keepUnreadableCopy(filePath);
    UnreadableStoredData::report(
        filePath,
        copy.isEmpty() ? *problem : *problem + QStringLiteral("; its original is kept as ") + copy);
  }
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
SettingsPreferencesStore::~SettingsPreferencesStore() = default;

void SettingsPreferencesStore::sync() {
  settings_->sync();
  // setValue() and remove() report no errors themselves, so this check is where a failed write
  // shows. The change is already in the QSettings object by then and is not undone.
  if (settings_->status() != QSettings::NoError) {
    throw StorageError(QStringLiteral("Preferences file could not be written: ") +
                       settings_->fileName());
  }
}

QCoro::Task<bool> SettingsPreferencesStore::contains(QString key) {
  co_return settings_->contains(key);
}

QCoro::Task<> SettingsPreferencesStore::remove(QString key) {
  settings_->remove(key);
  sync();
  co_return;
}

QCoro::Task<QStringList> SettingsPreferencesStore::keys() {
  co_return settings_->allKeys();
}

QCoro::Task<std::optional<QVariant>> SettingsPreferencesStore::read(QString key) {
  // Throwing keeps a malformed file apart from one in which the key is merely absent.
  if (settings_->status() == QSettings::FormatError) {
    throw StorageError(QStringLiteral("Preferences file is malformed: ") + settings_->fileName());
  }
  // value() gives an invalid variant for an absent key and for an empty list alike, so contains()
  // has to tell them apart first.
  if (!settings_->contains(key)) co_return std::nullopt;
  co_return settings_->value(key);
}

QCoro::Task<> SettingsPreferencesStore::write(QString key, QVariant value) {
  settings_->setValue(key, value);
  sync();
  co_return;
}

QCoro::Task<bool> FailingPreferencesStore::contains(QString) {
  throw StorageError(QStringLiteral("preferences unavailable"));
  // Never reached, but co_return makes this function a coroutine: the exception then travels in
  // the task instead of leaving the call itself.
  co_return false;
}
QCoro::Task<> FailingPreferencesStore::remove(QString) {
  throw StorageError(QStringLiteral("preferences unavailable"));
  co_return;
}
QCoro::Task<QStringList> FailingPreferencesStore::keys() {
  throw StorageError(QStringLiteral("preferences unavailable"));
  co_return {};
}
QCoro::Task<std::optional<QVariant>> FailingPreferencesStore::read(QString) {
  throw StorageError(QStringLiteral("preferences unavailable"));
  co_return std::nullopt;
}
QCoro::Task<> FailingPreferencesStore::write(QString, QVariant) {
  throw StorageError(QStringLiteral("preferences unavailable"));
  co_return;
}

}  // namespace tirva
