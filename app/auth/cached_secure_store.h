#pragma once

#include "app/auth/local_data.h"
#include "app/platform/storage/secure_store.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace tirva {

// The computer's secure store with the answers of its reads kept in memory for the login. The
// desktop keychain answers each call over IPC, slowly, and pages read several secrets before
// they show their content. A write or removal reaches the store first and only then changes
// what is kept; a failed one forgets the key, so the next read asks the store again. A read that
// overlapped a write or removal of its key is answered but not kept. Sign-out empties it.
class CachedSecureStore final : public SecureStore, public LocalDataOwner {
public:
  explicit CachedSecureStore(std::unique_ptr<SecureStore> store);

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  void clearLocalData() override;

private:
  // What a read must find unchanged at its end to keep its answer.
  struct Stamp {
    quint64 generation = 0;
    quint64 changes = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp stampOf(const QString& key) const;
  bool changing(const QString& key) const { return pendingChanges_.value(key) > 0; }
  QCoro::Task<> change(QString key, std::optional<QString> value);

  std::unique_ptr<SecureStore> store_;
  QHash<QString, std::optional<QString>> known_;  // an absent key is kept as none
  QHash<QString, quint64> changes_;               // per key: writes and removals begun or ended
  QHash<QString, int> pendingChanges_;            // per key: writes and removals under way
  quint64 generation_ = 0;                        // one more with every clearing
};

}  // namespace tirva
