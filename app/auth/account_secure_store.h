#pragma once

#include "app/platform/storage/secure_store.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tirva {

// The computer's secure store as the signed-in account sees it: each entry is kept under its key,
// "_" and the user's id, so the next account on the same computer never picks up the previous
// one's API key or practice-system credentials. Entries still stored under their bare keys
// (written before keys carried the id) belong to the account whose API key the bare
// "user_api_key" holds: that account's first read that misses an entry moves them all to it;
// any other account leaves them where they are and reads none of them. Without a signed-in user
// nothing is read, and writing or removing throws StorageError. The password hash stays under
// its bare key: registration writes it before a session exists, and every sign-in replaces it.
class AccountSecureStore final : public SecureStore {
public:
  // The API key the "users" row of that user holds, none when it holds none; throws when the
  // row cannot be read.
  using AccountApiKey = std::function<QCoro::Task<std::optional<QString>>(QString userId)>;

  AccountSecureStore(SecureStore& device, std::function<std::optional<QString>()> userId,
                     AccountApiKey accountApiKey);

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  // Removes the account's entry, also one still under the bare key when it is the account's.
  QCoro::Task<> remove(QString key) override;

  static QString accountKey(const QString& key, const QString& userId);
  // The keys kept per account, as earlier versions stored them under the bare key; the API key
  // last, as it tells whose the others are.
  static const QStringList kLegacyKeys;

private:
  // The key as stored for the signed-in user; none without one.
  std::optional<QString> storedKey(const QString& key) const;
  QString requireStoredKey(const QString& key) const;

  // Moves the entries of an earlier version to the account when `key` is one of them and they
  // are the account's; answers whether they moved.
  QCoro::Task<bool> adoptLegacyEntriesIfOwned(QString key, QString userId);
  QCoro::Task<bool> ownsLegacyEntries(QString userId);
  QCoro::Task<> adoptLegacyEntries(QString userId);

  SecureStore& device_;
  std::function<std::optional<QString>()> userId_;
  AccountApiKey accountApiKey_;
};

}  // namespace tirva
