/*
 * Holds the signed-in user's register and keeps it in step with the cache file and the hosted
 * database. Cached rows are applied first, then a refresh compares prompt hashes and replaces them
 * only when the prompt differs. Both ways end in one step that builds the search index in a worker
 * and then swaps rows, index and hash together. Since the user or the object may be gone after any
 * wait, continuations carry the user and generation they started with and check them before
 * touching state.
 */
#include "app/codes/icd_register_vocabulary.h"

#include "app/codes/code_catalog_prompt.h"
#include "app/codes/icd_catalog.h"
#include "app/codes/icd_register_cache.h"
#include "app/codes/worker_task.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/log.h"

#include <QPointer>

namespace tirva {

namespace {

const QString kTag = QStringLiteral("[REGISTER_VOCAB] ");
// The cache file holds the shortened hash, so after a change of this length the next refresh
// applies and writes the register once more.
constexpr qsizetype kPromptHashLength = 16;

QString promptHashOf(const QString& prompt) {
  return sha256Hex(prompt).left(kPromptHashLength);
}

}  // namespace

IcdRegisterVocabulary::IcdRegisterVocabulary(IcdCatalog& catalog, Dependencies dependencies,
                                             QObject* parent)
    : QObject(parent), catalog_(catalog), dependencies_(std::move(dependencies)) {}

void IcdRegisterVocabulary::followSignedInUser() {
  adoptUser(dependencies_.currentUser());
}

void IcdRegisterVocabulary::adoptUser(const std::optional<QString>& user) {
  // Each public loading call passes through here first, so an unchanged user must cost nothing and
  // keep the state.
  if (user == userId_) return;
  // Read before the reset below, which makes isActive() false.
  const bool wasActive = isActive();
  loaded_ = false;
  rows_.reset();
  promptHash_.reset();
  diskCacheTried_ = false;
  // Lets the new user start a load of their own; callers waiting for the old one hold their own
  // pointer to it.
  diskLoad_.reset();
  index_.build({});
  userId_ = user;
  ++generation_;
  // Readers redraw at once, so nothing of the previous user stays on screen.
  if (wasActive) raiseRevision();
}

// The id alone is not enough: after a change from one user to another and back it is equal again,
// but the generation has risen by two. The provider is asked as well, because the sign-in can
// change before adoptUser() hears of it.
bool IcdRegisterVocabulary::isCurrent(const QString& user, quint64 generation) const {
  return generation == generation_ && userId_ == user && dependencies_.currentUser() == user;
}

QCoro::Task<> IcdRegisterVocabulary::ensureDiskCacheLoaded() {
  adoptUser(dependencies_.currentUser());
  if (diskCacheTried_) co_return;
  // A local copy: a load that ends at once clears the member before the wait.
  std::shared_ptr<Settlement<void>> pending = diskLoad_;
  if (!pending) {
    pending = std::make_shared<Settlement<void>>();
    // Set before the load starts. With nobody signed in the load can run through at once and reset
    // the member, which a later assignment would undo.
    diskLoad_ = pending;
    settleFrom(loadDiskCache(userId_, generation_), pending);
  }
  co_await pending->wait();
}

QCoro::Task<> IcdRegisterVocabulary::loadDiskCache(std::optional<QString> user,
                                                   quint64 generation) {
  QPointer<IcdRegisterVocabulary> self(this);
  if (user) {
    QCoro::Task<> reading = readDiskCache(*user, generation);
    co_await std::move(reading);
  }
  // The object may have been destroyed during the wait, so self is tested before any member is
  // read. An outdated load must not mark the new user's cache as tried.
  if (!self || generation != generation_) co_return;
  // Set after a missing or unreadable file too, so the file is tried once for each adopted user.
  diskCacheTried_ = true;
  diskLoad_.reset();
  // Started only after the cached rows are in, so an equal prompt hash ends the refresh without
  // building the index again.
  reload();
}

QCoro::Task<> IcdRegisterVocabulary::readDiskCache(QString user, quint64 generation) {
  std::optional<CachedRegister> cached;
  try {
    cached = readRegisterCache(dependencies_.cacheFolder(), user);
  } catch (...) {
    // An unreadable cache is no failure for the caller: the load goes on to the refresh, which can
    // supply the rows.
    logWarning(kTag + QStringLiteral("disk cache unreadable, ignoring: ") +
               describeError(std::current_exception()));
    co_return;
  }
  if (!cached) co_return;
  QCoro::Task<bool> applying = applyRows(cached->promptHash, cached->rows, user, generation);
  co_await std::move(applying);
}

QCoro::Task<> IcdRegisterVocabulary::reload() {
  adoptUser(dependencies_.currentUser());
  // A running refresh is shared only within its generation; one begun for an earlier user would
  // settle without loading anything for this one.
  if (!refresh_ || refresh_->done->isSettled() || refresh_->generation != generation_) {
    refresh_ = Refresh{generation_, std::make_shared<Settlement<void>>()};
    settleFrom(refresh(userId_, generation_), refresh_->done);
  }
  // A copy, because refresh_ may be replaced by another user's refresh during the wait.
  const std::shared_ptr<Settlement<void>> done = refresh_->done;
  co_await done->wait();
}

QCoro::Task<> IcdRegisterVocabulary::refresh(std::optional<QString> user, quint64 generation) {
  if (!user) co_return;
  QPointer<IcdRegisterVocabulary> self(this);
  QCoro::Task<std::optional<IcdRegisterSource>> reading = dependencies_.readSource(*user);
  const std::optional<IcdRegisterSource> source = co_await std::move(reading);
  // A failed read leaves the register shown so far in place, unlike the answer "not row-strict"
  // below.
  if (!self || !source || !isCurrent(*user, generation)) co_return;
  if (!source->rowStrict) {
    unload(*user);
    co_return;
  }
  const QString prompt = source->prompt.value_or(QString());
  const QString hash = promptHashOf(prompt);
  // The same prompt is already applied: no new index, no file write and no redraw.
  if (loaded_ && promptHash_ == hash && rows_) co_return;
  const CodeTextPairs pairs = parseCodeCatalogBlock(prompt);
  // The rows applied earlier, perhaps from the cache, stay in use.
  if (pairs.isEmpty()) {
    logWarning(kTag + QStringLiteral("row-strict user but icd block did not parse"));
    co_return;
  }
  QCoro::Task<bool> applying = applyRows(hash, pairs, *user, generation);
  // The file is written only for rows that were really applied, so a superseded refresh leaves it
  // alone.
  if (co_await std::move(applying)) writeDiskCache(*user);
}

QCoro::Task<bool> IcdRegisterVocabulary::applyRows(QString hash, CodeTextPairs pairs, QString user,
                                                   quint64 generation) {
  QPointer<IcdRegisterVocabulary> self(this);
  // Rows applied later than these were read later: they win when their index is built first.
  const quint64 attempt = ++applyAttempts_;
  try {
    co_await catalog_.ensureLoaded();
  } catch (...) {
    // Without the catalogue the register is still applied; only the extra search terms are at
    // stake.
    logWarning(kTag + QStringLiteral("catalog unavailable for search terms: ") +
               describeError(std::current_exception()));
  }
  if (!self || !isCurrent(user, generation)) co_return false;
  IcdRegisterRows rows(pairs);
  QList<BillingCodeEntry> entries;
  QList<QStringList> synonyms;
  for (const RegisterRow& row : rows.rows()) {
    entries.append({row.code, row.text});
    // Appended in step with entries, so equal positions belong together. The catalogue is asked
    // for the bare base: H66.9 for H66.9G+R.
    synonyms.append(catalog_.synonymsFor(IcdCodeParts::parse(row.code).base));
  }
  // Building the index of a register of thousands takes a noticeable moment: off the UI thread.
  std::function<VocabularyIndex()> build = [entries = std::move(entries), synonyms,
                                            foldUmlauts = index_.foldUmlauts()] {
    // The worker fills an index of its own from captured copies and touches no member, so searches
    // go on with the old one meanwhile.
    VocabularyIndex index(foldUmlauts);
    index.build(entries, synonyms);
    return index;
  };
  QCoro::Task<VocabularyIndex> building = runInWorker<VocabularyIndex>(std::move(build));
  VocabularyIndex built = co_await std::move(building);
  // If attempt 1 is still building when attempt 2 begins, it finds the counter at 2 and gives up,
  // whichever of them finishes first.
  if (!self || !isCurrent(user, generation) || attempt != applyAttempts_) co_return false;
  // No wait lies between here and the signal, so readers do not see new rows with an old index or
  // hash.
  index_ = std::move(built);
  rows_ = std::move(rows);
  loaded_ = true;
  promptHash_ = hash;
  raiseRevision();
  co_return true;
}

void IcdRegisterVocabulary::writeDiskCache(const QString& user) {
  CodeTextPairs pairs;
  // Needs rows_ to be set; it is dereferenced without a check.
  for (const RegisterRow& row : rows_->rows()) pairs.append({row.code, row.text});
  try {
    writeRegisterCache(dependencies_.cacheFolder(), user, promptHash_.value_or(QString()), pairs);
  } catch (...) {
    logWarning(kTag + QStringLiteral("disk cache write failed: ") +
               describeError(std::current_exception()));
  }
}

void IcdRegisterVocabulary::unload(const QString& user) {
  // A register still being indexed must not come back once it is switched off.
  ++applyAttempts_;
  const bool wasLoaded = loaded_;
  // The index keeps its entries, but search() answers empty as long as isActive() is false.
  loaded_ = false;
  rows_.reset();
  promptHash_.reset();
  try {
    // Deleted even when nothing was loaded, or the next start would show the old copy again.
    removeRegisterCache(dependencies_.cacheFolder(), user);
  } catch (...) {
    // Without a configuration folder there is no file to delete.
  }
  // A user who is not row-strict gets here on every refresh; without this test each one would make
  // readers redraw.
  if (wasLoaded) raiseRevision();
}

bool IcdRegisterVocabulary::isActive() const {
  return loaded_ && rows_ && !rows_->rows().isEmpty();
}

QList<BillingCodeEntry> IcdRegisterVocabulary::search(const QString& query) const {
  return isActive() ? index_.search(query) : QList<BillingCodeEntry>{};
}

std::optional<BillingCodeEntry> IcdRegisterVocabulary::lookupRegisterCode(
    const QString& code) const {
  return isActive() ? rows_->lookup(code) : std::nullopt;
}

void IcdRegisterVocabulary::raiseRevision() {
  // Raised before the signal, so that slots already read the new number.
  ++revision_;
  emit revisionChanged();
}

}  // namespace tirva
