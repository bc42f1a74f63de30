#pragma once

#include "app/platform/base/errors.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/held_calls.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace tirva::test {

// Preferences in memory that record the keys written, in order, and fail writes of chosen keys;
// a test can hold the reads or the writes open.
class RecordingPreferences final : public PreferencesStore {
public:
  QStringList writes;
  QSet<QString> failingKeys;
  HeldCalls heldReads;
  HeldCalls heldWrites;

  QCoro::Task<bool> contains(QString key) override { co_return values_.contains(key); }
  QCoro::Task<> remove(QString key) override {
    record(key);
    values_.remove(key);
    co_return;
  }
  QCoro::Task<QStringList> keys() override { co_return values_.keys(); }

protected:
  QCoro::Task<std::optional<QVariant>> read(QString key) override {
    co_await heldReads.pass();
    const auto found = values_.constFind(key);
    if (found == values_.constEnd()) co_return std::nullopt;
    co_return *found;
  }
  QCoro::Task<> write(QString key, QVariant value) override {
    co_await heldWrites.pass();
    record(key);
    values_.insert(key, value);
    co_return;
  }

private:
  void record(const QString& key) {
    if (failingKeys.contains(key)) throw StorageError(QStringLiteral("disk full"));
    writes << key;
  }

  QHash<QString, QVariant> values_;
};

}  // namespace tirva::test
