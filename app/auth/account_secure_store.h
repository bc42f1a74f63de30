#pragma once

#include "app/platform/storage/secure_store.h"

#include <QString>

#include <functional>
#include <optional>

namespace tirva {

// The computer's secure store as the signed-in account sees it: each entry is kept under its key,
// "_" and the user's id, so the next account on the same computer never picks up the previous
// one's API key or practice-system credentials. An entry still stored under its bare key (written
// before keys carried the id) moves to the first account that reads it. Without a signed-in user
// nothing is read, and writing or removing throws StorageError. The password hash stays under its
// bare key: registration writes it before a session exists, and every sign-in replaces it.
class AccountSecureStore final : public SecureStore {
public:
  AccountSecureStore(SecureStore& device, std::function<std::optional<QString>()> userId);

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  // Removes the account's entry and any entry still under the bare key.
  QCoro::Task<> remove(QString key) override;

  static QString accountKey(const QString& key, const QString& userId);

private:
  // The key as stored for the signed-in user; none without one.
  std::optional<QString> storedKey(const QString& key) const;
  QString requireStoredKey(const QString& key) const;

  SecureStore& device_;
  std::function<std::optional<QString>()> userId_;
};

}  // namespace tirva
