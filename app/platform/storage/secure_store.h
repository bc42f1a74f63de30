#pragma once

#include "app/platform/base/clock.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The encrypted key-value store for secrets (tokens, password hashes, API keys).
// Failures throw StorageError; reads answer nothing for an absent key.
class SecureStore {
public:
  virtual ~SecureStore() = default;
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  virtual QCoro::Task<> remove(QString key) = 0;
};

// The desktop's credential store through qtkeychain, each call bounded by `limit`.
class KeychainSecureStore final : public SecureStore {
public:
  KeychainSecureStore(QString service, Clock& clock,
                      std::chrono::milliseconds limit = std::chrono::seconds(5));
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

private:
  QString service_;
  Clock& clock_;
  std::chrono::milliseconds limit_;
};

// Secrets held in memory only: tests and headless runs without a desktop keyring.
class MemorySecureStore final : public SecureStore {
public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

  // Makes every following call fail, for testing callers' failure paths.
  void setFailing(bool failing) { failing_ = failing; }
  // The keys held, for tests that check what is left.
  QStringList keys() const { return values_.keys(); }
  // How often `key` was read (failed reads included), for tests and benches that check what a
  // flow costs in secure-store reads.
  int reads(const QString& key) const { return reads_.value(key); }

private:
  void throwIfFailing() const;
  QHash<QString, QString> values_;
  QHash<QString, int> reads_;
  bool failing_ = false;
};

}  // namespace tirva
