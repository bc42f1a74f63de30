#pragma once

#include "app/codes/code_catalog.h"
#include "app/codes/icd_register_rows.h"
#include "app/codes/icd_register_source.h"
#include "app/codes/vocabulary_index.h"
#include "app/platform/base/async.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tirva {

class IcdCatalog;

// The signed-in user's own ICD register, while the user works row-strict: its rows from the
// "icd" category's prompt, a search over them (umlauts folded; the ICD catalogue's class
// titles and synonyms as further terms), and a copy per user in the configuration folder so
// that the register is there at once on the next start. `revision` rises on every change that
// readers must see.
//
// The state belongs to one user. A new user (or none) replaces it at once; a load or refresh
// started for an earlier user runs on but changes nothing, writes no file and shows nothing.
class IcdRegisterVocabulary : public QObject, public CodeCatalog {
  Q_OBJECT
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
  Q_PROPERTY(bool active READ isActive NOTIFY revisionChanged)
public:
  struct Dependencies {
    // Never throws; none when the read failed.
    std::function<QCoro::Task<std::optional<IcdRegisterSource>>(QString userId)> readSource;
    // The configuration folder; throws StorageError when it is unknown.
    std::function<QString()> cacheFolder;
    // The signed-in user's id; none when nobody is signed in.
    std::function<std::optional<QString>()> currentUser;
  };

  IcdRegisterVocabulary(IcdCatalog& catalog, Dependencies dependencies, QObject* parent = nullptr);

  // Takes the signed-in user's cache file once, then starts a reload without waiting for it.
  QCoro::Task<> ensureDiskCacheLoaded();
  QCoro::Task<> ensureLoaded() override { return ensureDiskCacheLoaded(); }
  // One refresh from the hosted database; callers for the same user share the running one.
  QCoro::Task<> reload();
  // Forgets the state when the signed-in user is no longer the one it belongs to.
  void followSignedInUser();

  // Row-strict register applied, with at least one row.
  bool isActive() const;
  // Empty unless active.
  QList<BillingCodeEntry> search(const QString& query) const override;
  const std::optional<IcdRegisterRows>& rows() const { return rows_; }
  // IcdRegisterRows::lookup while active, else none.
  std::optional<BillingCodeEntry> lookupRegisterCode(const QString& code) const;
  int revision() const { return revision_; }

signals:
  void revisionChanged();

private:
  void adoptUser(const std::optional<QString>& user);
  bool isCurrent(const QString& user, quint64 generation) const;
  QCoro::Task<> loadDiskCache(std::optional<QString> user, quint64 generation);
  QCoro::Task<> readDiskCache(QString user, quint64 generation);
  QCoro::Task<> refresh(std::optional<QString> user, quint64 generation);
  // False when the user changed while the catalogue loaded: nothing was applied.
  QCoro::Task<bool> applyRows(QString hash, CodeTextPairs pairs, QString user, quint64 generation);
  void writeDiskCache(const QString& user);
  void unload(const QString& user);
  void raiseRevision();

  IcdCatalog& catalog_;
  Dependencies dependencies_;
  VocabularyIndex index_{true};
  std::optional<IcdRegisterRows> rows_;
  bool loaded_ = false;
  std::optional<QString> promptHash_;
  std::optional<QString> userId_;
  // Grows with every change of user; continuations of another number act no more.
  quint64 generation_ = 0;
  // Grows with every set of rows taken up; only the newest one's index is kept.
  quint64 applyAttempts_ = 0;
  bool diskCacheTried_ = false;
  std::shared_ptr<Settlement<void>> diskLoad_;
  struct Refresh {
    quint64 generation = 0;
    std::shared_ptr<Settlement<void>> done;
  };
  std::optional<Refresh> refresh_;
  int revision_ = 0;
};

}  // namespace tirva
