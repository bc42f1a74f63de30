#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The typed key-value store of device-local settings. Reads answer nothing when the key is
// absent or holds a value of another type; failures of the store throw StorageError.
class PreferencesStore {
public:
  virtual ~PreferencesStore() = default;

  QCoro::Task<std::optional<QString>> getString(QString key);
  QCoro::Task<std::optional<bool>> getBool(QString key);
  QCoro::Task<std::optional<qint64>> getInt(QString key);
  QCoro::Task<std::optional<double>> getDouble(QString key);
  QCoro::Task<std::optional<QStringList>> getStringList(QString key);

  QCoro::Task<> setString(QString key, QString value);
  QCoro::Task<> setBool(QString key, bool value);
  QCoro::Task<> setInt(QString key, qint64 value);
  QCoro::Task<> setDouble(QString key, double value);
  QCoro::Task<> setStringList(QString key, QStringList value);

  virtual QCoro::Task<bool> contains(QString key) = 0;
  virtual QCoro::Task<> remove(QString key) = 0;
  // Every stored key, in no particular order.
  virtual QCoro::Task<QStringList> keys() = 0;

protected:
  virtual QCoro::Task<std::optional<QVariant>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QVariant value) = 0;
};

// Preferences in an INI file at an explicit path (the production store and, over a temporary
// file, the store of tests and local runs).
class SettingsPreferencesStore final : public PreferencesStore {
public:
  explicit SettingsPreferencesStore(QString filePath);
  ~SettingsPreferencesStore() override;

  QCoro::Task<bool> contains(QString key) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<QStringList> keys() override;

protected:
  QCoro::Task<std::optional<QVariant>> read(QString key) override;
  QCoro::Task<> write(QString key, QVariant value) override;

private:
  void sync();
  std::unique_ptr<QSettings> settings_;
};

// A store whose every call fails, for testing the failure paths of its callers.
class FailingPreferencesStore final : public PreferencesStore {
public:
  QCoro::Task<bool> contains(QString key) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<QStringList> keys() override;

protected:
  QCoro::Task<std::optional<QVariant>> read(QString key) override;
  QCoro::Task<> write(QString key, QVariant value) override;
};

}  // namespace tirva
