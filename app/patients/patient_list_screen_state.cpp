/*
 * Drives the patient list screen: loads the rows, has their names decrypted, and adds, opens and
 * deletes patients. reloadPatients starts each load; fetchPatients hands the rows to model_, and
 * decryptNamesInBatches then names them, those asked for through nameWanted first. The work runs
 * in coroutines that hold a Self and test it after a wait, since the screen may have closed.
 * loadGeneration_ marks the current load, nameFutures_ holds one decryption per patient id, and
 * namesStarted_ settles once the batches have no more rows to take, which addPatient waits for
 * before it looks for duplicates.
 */
#include "app/patients/patient_list_screen_state.h"

#include "app/auth/auth_service.h"
#include "app/core/error_messages.h"
#include "app/core/language_state.h"
#include "app/patients/patient_date_label.h"
#include "app/patients/patient_list_download.h"
#include "app/patients/patient_pickups.h"
#include "app/patients/patient_row_deletion.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/ui/screen_navigation.h"

#include <QScopeGuard>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace tirva {

namespace {

// Passed to each request, not to a whole action: a list load hands it to the id range query and
// again to every span, so a load can take longer than this in all.
constexpr std::chrono::seconds kQueryLimit{30};
// Names decrypted per turn of the event loop: a few milliseconds, so frames and input go on.
constexpr qsizetype kNameBatch = 200;
const QString kPasswordMissing =
    QStringLiteral("Authentication error: Password not found. Please log out and log in again.");

// A failure of this screen's own checks. Its text is shown to the user; `logged` is the same
// text without patient data.
class PatientActionError : public TirvaError {
public:
  explicit PatientActionError(const QString& shown) : PatientActionError(shown, shown) {}
  PatientActionError(const QString& shown, QString logged)
      : TirvaError(shown), logged_(std::move(logged)) {}
  const QString& logged() const { return logged_; }

private:
  QString logged_;
};

// Rethrows to learn the type, so `error` must not be null; an error of this screen gives its text
// without patient data, any other its usual description.
QString loggedText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const PatientActionError& own) {
    return own.logged();
  } catch (...) {
    return describeError(error);
  }
}

// The entry patientName carries the stored ciphertext, not the readable name.
QVariantMap consultationArguments(const QString& patientId, const QString& ciphertext) {
  return {{QStringLiteral("patientId"), patientId},
          {QStringLiteral("patientName"), ciphertext},
          {QStringLiteral("fromHotkey"), false}};
}

}  // namespace

PatientListScreenState::PatientListScreenState(PatientServices& services)
    : ScreenState(services.navigator, services.languageState),
      services_(services),
      notices_(services.notices, *this, this) {
  // Set before the first load, as is the pick-up check, so both are there when rows arrive.
  model_.setLabeler([this](const auto& row) { return createdLabel(row); });
  connect(&services_.languageState, &LanguageState::languageChanged, this,
          [this] { model_.relabel(); });
  // No batches run yet: settled, it lets addPatient go on even when the first load fails, as only
  // a successful load puts an unsettled one in its place.
  namesStarted_->setDone();
  if (PatientPickups* pickups = services_.pickups) {
    model_.setPickedUpCheck([pickups](const QString& id) { return pickups->isPickedUp(id); });
    pickupWatch_ = pickups->watchPickups(this, [this] { model_.refreshPickups(); });
  }
  reloadPatients();
  loadUserInfo(this);
  notices_.start();
}

void PatientListScreenState::disposeState() {
  disconnect(pickupWatch_);
  notices_.dispose();
}

void PatientListScreenState::setAddText(const QString& text) {
  if (text == addText_) return;
  addText_ = text;
  // A message of an empty field goes as soon as there is something to add.
  if (!addError_.isEmpty() && !text.trimmed().isEmpty()) addError_.clear();
  emit addChanged();
}

// ---- the list ----

void PatientListScreenState::reloadPatients() {
  // Decryptions still running for the old rows no longer match an entry here, so showName drops
  // their results.
  nameFutures_.clear();
  wantedNames_.clear();
  loading_ = true;
  emit changed();
  // The new number makes an earlier fetch or batch run stop at its next check: with loads 1 and 2
  // under way, the answer of 1 is dropped even if it comes last, and loading_ stays set until 2
  // ends.
  fetchPatients(this, ++loadGeneration_);
}

// An empty `failure` means success, even with no rows; otherwise its text becomes loadError_ and
// the rows shown before stay.
QCoro::Task<> PatientListScreenState::fetchPatients(Self self, quint64 generation) {
  QString failure;
  QList<PatientListModel::Row> rows;
  const std::optional<HostedUser> user = self->services_.client.auth().currentUser();
  if (!user) {
    logWarning(QStringLiteral("PatientListScreen: User not logged in for _fetchPatients."));
    failure = QStringLiteral("User not logged in");
  } else {
    logInfo(QStringLiteral("PatientListScreen: Fetching patients for user ID: ") + user->id);
    try {
      rows = co_await downloadPatientList(self->services_.client, user->id, kQueryLimit);
      logInfo(
          QStringLiteral("PatientListScreen: Fetched %1 patients from Supabase.").arg(rows.size()));
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      logWarning(QStringLiteral("Error fetching patients: ") + describeError(error));
      failure = QStringLiteral("Failed to load patients: ") + describeError(error);
    }
  }
  if (!self || generation != self->loadGeneration_) co_return;
  self->loading_ = false;
  self->loadError_ = failure;
  if (failure.isEmpty()) {
    // Before the rows: the rows the view shows at once are wanted while they are set.
    self->namesStarted_ = std::make_shared<Settlement<void>>();
    self->model_.setRows(std::move(rows));
    decryptNamesInBatches(self, generation, self->namesStarted_);
  }
  emit self->changed();
}

// A missing time and an unreadable one both read as unknown, but only the second is logged. The
// text depends on the language and today's date, so a kept label can go stale.
QString PatientListScreenState::createdLabel(const PatientListModel::Row& row) const {
  const AppStrings texts = strings();
  std::optional<QDateTime> created;
  if (row.createdAt) {
    created = parseDatabaseTime(*row.createdAt);
    if (!created) logWarning(QStringLiteral("Error parsing created_at date: invalid time text"));
  }
  const QString when = created
                           ? formatPatientDateLabel(texts, *created, services_.clock.now().date())
                           : texts.tr(QStringLiteral("patients.unknown"));
  return texts.tr(QStringLiteral("patients.createdLabel")) + QLatin1Char(' ') + when;
}

void PatientListScreenState::nameWanted(int row) {
  const PatientListModel::Row* entry = model_.row(row);
  // An entry in nameFutures_ means the name is being decrypted or has been, successfully or not;
  // it is not tried again before a reload.
  if (!entry || !entry->patientId || nameFutures_.contains(*entry->patientId)) return;
  // While the batches run, the next one takes the wanted rows first: one order of work, so
  // a row in view is named before the rows above it whatever the workers' timing.
  if (!namesStarted_->isSettled()) {
    wantedNames_.append({*entry->patientId, entry->ciphertext});
    return;
  }
  auto pending = std::make_shared<Settlement<NameDecryption>>();
  // Entered before the decryption starts, so another request for this id returns above and
  // addPatient waits for this one too.
  nameFutures_.insert(*entry->patientId, pending);
  settleFrom(decryptPatientName(entry->ciphertext, *entry->patientId), pending);
  showNameWhenDecrypted(this, *entry->patientId, pending);
}

// Names the rows in turns of up to 200 new ids. With 450 rows of different ids and none wanted,
// the turns take 200, 200 and 50; the third reaches the end and settles `done`, and a fourth finds
// nothing and returns. With 3 rows wanted, the first turn takes those and then up to 197 from the
// top.
QCoro::Task<> PatientListScreenState::decryptNamesInBatches(
    Self self, quint64 generation, std::shared_ptr<Settlement<void>> done) {
  // Covers the early returns, such as after a reload, where `done` would otherwise stay open and
  // an addPatient waiting on it would not go on.
  const auto settle = qScopeGuard([done] { done->setDone(); });
  for (int next = 0;;) {
    // A turn of the event loop before each batch: what is named so far is drawn.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || generation != self->loadGeneration_) co_return;
    QStringList ids;
    QStringList ciphertexts;
    QList<std::shared_ptr<Settlement<NameDecryption>>> pending;
    const auto take = [&](const QString& patientId, const QString& ciphertext) {
      // Passes over an id already taken: a wanted row met again from the top, a repeated id or one
      // that nameWanted started itself.
      if (self->nameFutures_.contains(patientId)) return;
      ids.append(patientId);
      ciphertexts.append(ciphertext);
      pending.append(std::make_shared<Settlement<NameDecryption>>());
      self->nameFutures_.insert(patientId, pending.last());
    };
    while (!self->wantedNames_.isEmpty() && ids.size() < kNameBatch) {
      const WantedName wanted = self->wantedNames_.takeFirst();
      take(wanted.patientId, wanted.ciphertext);
    }
    // `next` keeps its place between batches, and a row without an id is passed without using a
    // slot. Nothing is awaited in here, so the row reference stays good while it is read.
    for (; next < self->model_.count() && ids.size() < kNameBatch; ++next) {
      const PatientListModel::Row& row = *self->model_.row(next);
      if (row.patientId) take(*row.patientId, row.ciphertext);
    }
    if (ids.isEmpty()) co_return;
    // Settled before the last names are decrypted: by now each has its entry in nameFutures_, and
    // addPatient waits on those one by one. From here on nameWanted starts decryptions itself
    // instead of queueing them.
    if (next >= self->model_.count() && self->wantedNames_.isEmpty()) done->setDone();
    const QList<NameDecryption> names = co_await self->decryptPatientNames(ciphertexts, ids);
    // Before the check of self: others may be waiting on these settlements and must go on even if
    // the screen has closed. names[i] belongs to ids[i], so the answers have to come in order, one
    // for each ciphertext.
    for (qsizetype i = 0; i < ids.size(); ++i) pending[i]->setValue(names[i]);
    if (!self) co_return;
    for (qsizetype i = 0; i < ids.size(); ++i) self->showName(ids[i], pending[i], names[i]);
  }
}

QCoro::Task<> PatientListScreenState::showNameWhenDecrypted(
    Self self, QString patientId, std::shared_ptr<Settlement<NameDecryption>> pending) {
  const NameDecryption name = co_await pending->wait();
  if (self) self->showName(patientId, pending, name);
}

void PatientListScreenState::showName(const QString& patientId,
                                      const std::shared_ptr<Settlement<NameDecryption>>& pending,
                                      const NameDecryption& name) {
  // A reload meanwhile started names of its own.
  if (nameFutures_.value(patientId) != pending) return;
  if (name.hasName()) {
    model_.setName(patientId, PatientListModel::NameState::named, name.identifier);
  } else {
    // A failure text is never shown as a name.
    model_.setName(patientId, PatientListModel::NameState::failed,
                   name.failure == PatientNameCrypto::kAuthRequired
                       ? QStringLiteral("patients.authRequired")
                       : QStringLiteral("ui.errorDecrypting"));
  }
}

// A batch of one, so a single name gets the same caching and failure handling as the rest.
QCoro::Task<NameDecryption> PatientListScreenState::decryptPatientName(QString ciphertext,
                                                                       QString patientId) {
  QStringList ciphertexts(ciphertext);
  QStringList patientIds(patientId);
  const QList<NameDecryption> names =
      co_await decryptPatientNames(std::move(ciphertexts), std::move(patientIds));
  co_return names.front();
}

QCoro::Task<QList<NameDecryption>> PatientListScreenState::decryptPatientNames(
    QStringList ciphertexts, QStringList patientIds) {
  // Caches outlive the screen: what is decrypted is kept even when it closed meanwhile.
  auto& services = services_;
  // Past this wait only `services` and the parameters, which the coroutine owns, are used, not the
  // members: the state may be gone.
  const std::optional<QString> hash = co_await services.credentials.passwordHashIfStored();
  if (!hash) {
    // Once for the batch: the reason is the same for every name in it.
    logWarning(
        QStringLiteral("Error decrypting patient name: Could not retrieve hashed password "
                       "from secure storage."));
    // One failure for each ciphertext, since callers read the answers by position.
    co_return QList<NameDecryption>(ciphertexts.size(),
                                    NameDecryption{{}, PatientNameCrypto::kAuthRequired});
  }
  // Read before the decryption and compared after it: if the number has changed meanwhile, the
  // names are returned but not added to the cache.
  const quint64 cacheGeneration = services.cache.generation();
  const QList<NameDecryption> names = co_await services.crypto.decryptAll(ciphertexts, *hash);
  // Only names are cached, and none of a session that ended meanwhile.
  if (services.cache.generation() == cacheGeneration) {
    for (qsizetype i = 0; i < names.size(); ++i) {
      if (names[i].hasName())
        services.cache.add(patientIds[i], ciphertexts[i], names[i].identifier);
    }
  }
  co_return names;
}

// ---- user info ----

QCoro::Task<HomeUserInfo> PatientListScreenState::noticeHostUserInfo() {
  return userInfoOnceLoaded(this);
}

QCoro::Task<HomeUserInfo> PatientListScreenState::userInfoOnceLoaded(Self self) {
  const std::shared_ptr<Settlement<void>> loaded = self->userInfoLoaded_;
  co_await loaded->wait();
  // What was loaded is answered while the state lives, also after the screen left.
  if (!self.alive()) co_return HomeUserInfo{};
  // A failed load is reported as no name; with nobody logged in the name is "User".
  co_return HomeUserInfo{
      self->createdPatients_, self->isStudyCentre_,
      self->userInfoFailed_ ? std::nullopt : std::optional<QString>(self->greetingName_)};
}

QCoro::Task<> PatientListScreenState::loadUserInfo(Self self) {
  // Whatever way this ends, those waiting for the user info go on.
  const std::shared_ptr<Settlement<void>> loaded = self->userInfoLoaded_;
  // Runs as the coroutine ends, after the fields are written, so a waiter reads their final
  // values.
  const auto settle = qScopeGuard([loaded] { loaded->setDone(); });
  const std::optional<HostedUser> user = self->services_.client.auth().currentUser();
  if (!user) {
    logWarning(QStringLiteral("User not logged in, cannot fetch username"));
    self->greetingName_ = QStringLiteral("User");
    emit self->changed();
    co_return;
  }
  try {
    HostedQuery query = self->services_.client.from(QStringLiteral("users"));
    query.select(QStringLiteral("username, created_patients, studienzentrum"))
        .eq(QStringLiteral("user_id"), Json(user->id));
    const Json row = co_await query.single(kQueryLimit);
    if (!self) co_return;
    const Json count = row.value("created_patients", Json());
    // Only a JSON integer counts: 12 is kept, while 12.5, "12", null or a missing column gives
    // none. The flag below is as strict: 1 is not true.
    self->createdPatients_ =
        count.is_number_integer() ? std::optional<qint64>(count.get<qint64>()) : std::nullopt;
    self->isStudyCentre_ = row.value("studienzentrum", Json()) == Json(true);
    const Json username = row.value("username", Json());
    self->greetingName_ = username.is_string() ? username.get<QString>() : QStringLiteral("User");
    emit self->changed();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logWarning(QStringLiteral("Error fetching username: ") + describeError(error));
    if (!self) co_return;
    self->greetingName_.clear();
    self->userInfoFailed_ = true;
    emit self->changed();
    emit self->messageRequested(QStringLiteral("error"),
                                localizedErrorMessage(self->strings(), error));
  }
}

// ---- opening, settings, sign-out ----

void PatientListScreenState::openPatient(int row) {
  const PatientListModel::Row* entry = model_.row(row);
  if (!entry || !entry->patientId) return;
  // Makes the next pageActivated reload the list. addPatient opens the same page without it,
  // having just started a reload.
  reloadOnReturn_ = true;
  navigation().push(kConsultationRoute,
                    consultationArguments(*entry->patientId, entry->ciphertext));
}

void PatientListScreenState::pageActivated() {
  // Cleared as it is read, so one opened patient causes one reload and a return from the settings
  // causes none.
  if (!std::exchange(reloadOnReturn_, false)) return;
  reloadPatients();
}

void PatientListScreenState::openSettings() {
  navigation().push(QStringLiteral("/settings"));
}

void PatientListScreenState::logout() {
  if (loggingOut_) return;
  loggingOut_ = true;
  runLogout(this);
}

QCoro::Task<> PatientListScreenState::runLogout(Self self) {
  ScreenNavigation& navigator = self->navigation();
  co_await self->services_.auth.signOut();
  if (self) navigator.replaceAll(QStringLiteral("/login"));
}

// ---- adding ----

void PatientListScreenState::beginAdd() {
  addText_.clear();
  addError_.clear();
  // Cleared here and not by addPatient, so after an attempt submitAdd does nothing until beginAdd
  // has run again.
  isAdding_ = false;
  emit addChanged();
}

void PatientListScreenState::submitAdd() {
  if (isAdding_) return;
  const QString identifier = addText_.trimmed();
  if (identifier.isEmpty()) {
    addError_ = QStringLiteral("patients.addDialog.idRequired");
    emit addChanged();
    return;
  }
  isAdding_ = true;
  emit addChanged();
  addPatient(this, identifier);
}

QCoro::Task<QString> PatientListScreenState::requirePasswordHash() {
  const std::optional<QString> hash = co_await services_.credentials.readPasswordHash();
  if (!hash || hash->isEmpty()) throw PatientActionError(kPasswordMissing);
  co_return *hash;
}

// The duplicate check comes before anything is encrypted or stored. addFinished is emitted on
// success and failure alike, but not once the screen has closed.
QCoro::Task<> PatientListScreenState::addPatient(Self self, QString identifier) {
  try {
    const QString hash = co_await self->requirePasswordHash();
    if (!self) co_return;
    // The duplicate check knows every listed name once their decryptions have ended.
    const std::shared_ptr<Settlement<void>> started = self->namesStarted_;
    // Waited for first because the batches fill nameFutures_ step by step: read earlier, it would
    // lack the rows not yet taken.
    co_await started->wait();
    if (!self) co_return;
    // A copy, since a reload may clear nameFutures_ during these waits.
    const QList<std::shared_ptr<Settlement<NameDecryption>>> pending = self->nameFutures_.values();
    for (const auto& name : pending) co_await name->wait();
    if (!self) co_return;
    if (self->services_.cache.lookup(identifier)) {
      const QString rest = QStringLiteral("\" already exists. Please use the existing patient.");
      // Two texts: for 1234 the user reads that Patient "1234" already exists, while the log gets
      // Patient "[redacted]".
      throw PatientActionError(QStringLiteral("Patient \"") + identifier + rest,
                               QStringLiteral("Patient \"[redacted]") + rest);
    }
    const QString ciphertext = co_await self->services_.crypto.encrypt(identifier, hash);
    if (!self) co_return;
    if (ciphertext.isEmpty())
      throw PatientActionError(QStringLiteral("Failed to encrypt patient identifier."));
    const std::optional<HostedUser> user = self->services_.client.auth().currentUser();
    if (!user) throw PatientActionError(QStringLiteral("User not logged in."));
    HostedQuery insert = self->services_.client.from(QStringLiteral("patients"));
    const Json values{{"user_id", user->id}, {"patientnumber", ciphertext}};
    insert.insert(values).select(QStringLiteral("id"));
    const Json row = co_await insert.single(kQueryLimit);
    if (!self) co_return;
    const std::optional<QString> patientId = columnText(row, "id");
    if (!patientId)
      throw PatientActionError(
          QStringLiteral("Failed to retrieve new patient ID after insertion."));
    // Before the reload, so the next duplicate check finds this identifier without waiting for its
    // row to be decrypted.
    self->services_.cache.add(*patientId, ciphertext, identifier);
    emit self->addFinished();
    self->reloadPatients();
    self->navigation().push(kConsultationRoute, consultationArguments(*patientId, ciphertext));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logWarning(QStringLiteral("Error adding patient: ") + loggedText(error));
    if (!self) co_return;
    emit self->addFinished();
    self->showFailure(QStringLiteral("patients.addError"), error);
  }
}

// ---- deleting ----

void PatientListScreenState::deletePatient(int row) {
  const PatientListModel::Row* entry = model_.row(row);
  // One deletion at a time, from the first press until the confirmation is answered.
  if (!entry || !entry->patientId || pendingDelete_) return;
  // The id is kept, not the row number, so a reload before the answer cannot turn the deletion to
  // another patient.
  pendingDelete_ = entry->patientId;
  prepareDelete(this, *entry->patientId, entry->ciphertext);
}

QCoro::Task<> PatientListScreenState::prepareDelete(Self self, QString patientId,
                                                    QString ciphertext) {
  try {
    // Called for its exception alone: without a stored password hash the deletion stops here.
    co_await self->requirePasswordHash();
    if (!self) co_return;
    const NameDecryption name = co_await self->decryptPatientName(ciphertext, patientId);
    if (!self) co_return;
    // pendingDelete_ stays set while the question is open. A name that cannot be decrypted does
    // not stop the deletion; the error text stands in its place.
    emit self->deleteConfirmationRequested(
        name.hasName() ? name.identifier
                       : self->strings().tr(QStringLiteral("ui.errorDecrypting")));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logWarning(QStringLiteral("Error deleting patient: ") + loggedText(error));
    if (!self) co_return;
    // Left set, it would make deletePatient refuse every later row.
    self->pendingDelete_.reset();
    self->showFailure(QStringLiteral("patients.deleteError"), error);
  }
}

void PatientListScreenState::cancelDelete() {
  pendingDelete_.reset();
}

void PatientListScreenState::confirmDelete() {
  if (!pendingDelete_) return;
  // Emptied before the deletion runs, so a second confirmation finds nothing to delete.
  runDelete(this, *std::exchange(pendingDelete_, std::nullopt));
}

QCoro::Task<> PatientListScreenState::runDelete(Self self, QString patientId) {
  auto& services = self->services_;
  try {
    co_await deletePatientRow(services.client, patientId, kQueryLimit);
    // Skipped when the deletion throws, so a row that could not be deleted keeps its cached name;
    // done before the check of self because the cache outlives the screen.
    services.cache.remove(patientId);
    if (!self) co_return;
    self->reloadPatients();
    emit self->messageRequested(QStringLiteral("success"),
                                self->strings().tr(QStringLiteral("patients.deleteSuccess")));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logWarning(QStringLiteral("Error deleting patient: ") + loggedText(error));
    if (self) self->showFailure(QStringLiteral("patients.deleteError"), error);
  }
}

void PatientListScreenState::showFailure(const QString& messageKey,
                                         const std::exception_ptr& error) {
  // Takes describeError and not loggedText, as this text goes to the screen and not to the log.
  emit messageRequested(QStringLiteral("error"),
                        translateWithParams(strings(), messageKey,
                                            {{QStringLiteral("error"), describeError(error)}}));
}

}  // namespace tirva
