#pragma once

#include "app/auth/local_data.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tirva {

class Clock;

// The process-wide cache of decrypted patient identifiers: ciphertext → identifier, name key
// (lower-cased) → patient id, and the patients deleted in the last 5 s, which are not added
// again meanwhile. Filled with names that decrypted; emptied only at sign-out. Log lines carry
// patient ids and sizes, never an identifier.
class PatientCache final : public LocalDataOwner {
public:
  explicit PatientCache(Clock& clock);

  void add(const QString& patientId, const QString& ciphertext, const QString& identifier);
  std::optional<QString> lookup(const QString& identifier) const;
  std::optional<QString> decryptedName(const QString& ciphertext) const;
  void remove(const QString& patientId);
  void clear();
  // How many patients the cache knows by name key.
  int size() const { return static_cast<int>(idsByNameKey_.size()); }
  // Grows with every clear: work started before a sign-out checks it before adding.
  quint64 generation() const { return generation_; }

  void clearLocalData() override { clear(); }

private:
  Clock& clock_;
  QHash<QString, QString> identifiersByCiphertext_;
  QHash<QString, QString> idsByNameKey_;
  QHash<QString, qint64> deletedAtMs_;
  quint64 generation_ = 0;
};

// The cache's key of an identifier: its name key, lower-cased.
QString patientCacheKey(const QString& identifier);

}  // namespace tirva
