/*
 * Carries a patient through the consultation screen: finds or creates the row, loads it into the
 * form, shows the readable name and binds form and recording session to the id. initialize picks
 * the load or the creation; a creation that meets a cached patient goes over to the load, and a
 * load that finds no row may insert a new one. takePatient makes a found or inserted row current
 * and must run before steps that read id_. Steps holding a Self test it after a wait before they
 * touch members again, and late answers are also checked against the shown patient or the
 * session's generation.
 */
#include "app/consultation/screen/consultation_patient_steps.h"

#include "app/consultation/screen/consultation_services.h"
#include "app/consultation/screen/conversation_ui_state.h"
#include "app/consultation/screen/patient_age.h"
#include "app/core/error_messages.h"
#include "app/core/language_state.h"
#include "app/crash/known_patient_texts.h"
#include "app/documentation/message_bar_state.h"
#include "app/patients/credential_store.h"
#include "app/patients/patient_cache.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/hosted_stored_duration_reader.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/screenshot_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

// A failure of the screen's own checks; its text carries no patient data.
class PatientStepError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

}  // namespace

// id_ and encryptedName_ start from the screen's parameters and may change later. id_ stays empty
// until a row is found or inserted for a patient known only by a raw identifier; encryptedName_
// takes patientName as ciphertext, and if that is empty the row load fills it.
ConsultationPatientSteps::ConsultationPatientSteps(ConsultationServices& services, Screen screen,
                                                   QObject* parent)
    : QObject(parent),
      services_(services),
      parameters_(screen.parameters),
      ui_(screen.ui),
      messages_(screen.messages),
      isShown_(std::move(screen.isShown)),
      actsOnSession_(std::move(screen.actsOnSession)),
      rows_(services.client),
      screenshots_(services.recording.createScreenshotService()),
      id_(parameters_.patientId),
      encryptedName_(parameters_.patientName) {}

AppStrings ConsultationPatientSteps::strings() const {
  return AppStrings(services_.language.language());
}

// Callers pass translation keys, not texts. While the screen does not act on the session the toast
// is dropped, and a late failure of a background step then shows up in the log only.
void ConsultationPatientSteps::showToast(const QString& kind, const QString& titleKey,
                                         const QString& textKey, int durationMs) {
  if (!actsOnSession_()) return;
  const AppStrings texts = strings();
  services_.toasts.showToast(kind, texts.tr(titleKey), texts.tr(textKey), durationMs);
}

// Binds the screen's patient and starts two side loads without waiting for them. An empty id still
// reaches the form through bindPatient, but there is no row to read yet, so the loads are skipped.
void ConsultationPatientSteps::bindShownPatient() {
  logInfo(QStringLiteral(
              "[CONVERSATION_PAGE] Setting patient ID in PatientFormProvider (postFrameCallback): "
              "\"%1\"")
              .arg(id_));
  logInfo(QStringLiteral(
      "[CONVERSATION_PAGE] WARNING: This might be empty for hotkey-created patients!"));
  bindPatient(id_);
  if (id_.isEmpty()) return;
  logInfo(QStringLiteral(
              "[CONVERSATION_PAGE] Setting patient ID in recordingStateProvider for GDT mode: "
              "\"%1\"")
              .arg(id_));
  // Both loads note the session's patient generation as they start and drop an answer that arrives
  // under another one, so the bind has to come before them.
  loadInitialDuration(this, id_);
  loadGenderAndTemplateBinding(this, id_);
}

// Makes this patient current again in form and session before the row is read afresh. Unlike
// bindShownPatient, it starts no duration or gender load.
void ConsultationPatientSteps::restoreShownPatient() {
  logInfo(QStringLiteral("[ROUTE_AWARE] Restoring patient context: ") + id_);
  bindPatient(id_);
  loadInitialPatientData(this);
}

// Points the form and the session at one patient, in an order that matters. With a recording
// running for patient 7 and a bind to 8, the session is switched first, while the form still holds
// 7, and the form follows. An empty id reaches the form, but leaves an idle session and the
// session binder as they were.
void ConsultationPatientSteps::bindPatient(const QString& id) {
  RecordingStateNotifier& session = services_.recording.recording();
  const RecordingStateData& now = session.state();
  if (now.state != RecordingState::idle && now.patientId != id) {
    // The recording of the patient shown before ends first, with its completion while the
    // form still holds that patient, and its late texts are dropped: nothing of it reaches
    // this patient.
    logInfo(QStringLiteral("[PATIENT_CHANGE] Force-stopping active recording - patient changed"));
    session.setPatientId(id);
  }
  services_.recording.patientForm().setPatientId(id);
  if (id.isEmpty()) return;
  session.setPatientId(id);
  services_.sessionBinder = this;
}

// Runs after the new id is bound, so the stop concerns only a recording that the bind left
// running. The cache hook is optional, and messages are cleared only while this screen is shown.
void ConsultationPatientSteps::onPatientChanged() {
  RecordingStateNotifier& session = services_.recording.recording();
  if (session.state().state != RecordingState::idle) {
    logInfo(QStringLiteral("[PATIENT_CHANGE] Force-stopping active recording - patient changed"));
    session.stop(true);
  }
  logInfo(QStringLiteral("[CACHE_WARMING] Patient changed, clearing cache"));
  if (services_.clearTargetCache) services_.clearTargetCache();
  if (isShown()) messages_.clear();
  logInfo(QStringLiteral("[CACHE_WARMING] Background re-warming disabled after patient change"));
}

void ConsultationPatientSteps::showFormError(const QString& text) {
  services_.recording.patientForm().updateField(QStringLiteral("errorMessage"), text,
                                                FieldUpdateSource::system);
}

// An absent hash and an empty one end the same way: the caller's log line is written and its text
// is thrown. After the wait only parameters and locals are used, so the step can finish even if
// the object has gone.
QCoro::Task<QString> ConsultationPatientSteps::requirePasswordHash(QString missingText,
                                                                   QString logLine) {
  const std::optional<QString> hash = co_await services_.credentials.readPasswordHash();
  if (!hash || hash->isEmpty()) {
    logWarning(logLine);
    throw PatientStepError(missingText);
  }
  co_return *hash;
}

// ---- finding, creating and loading the row ----

QCoro::Task<> ConsultationPatientSteps::initialize(Self self) {
  // Creation is chosen only when the id is empty and a raw identifier is given. An id, with or
  // without an identifier, goes to the load; with neither, the screen ends in an error state.
  if (!self->parameters_.patientId.isEmpty() || !self->parameters_.initialRawPatientIdentifier) {
    if (self->id_.isEmpty()) {
      logWarning(
          QStringLiteral("Warning: Patient ID is empty and no initialRawPatientIdentifier."));
      self->ui_.setLoading(false);
      self->ui_.setPatientName(QStringLiteral("Ungültiger Zustand"));
      self->showFormError(self->strings().tr(QStringLiteral("error.patientIdMissing")));
      co_return;
    }
    // Started together: both run until their first wait before either is awaited.
    QCoro::Task<> name = decryptName(self);
    // The row load may call decryptName a second time. If patientName was empty, the first call
    // reports that there is no name, and the load then fills encryptedName_ from the row and
    // replaces that report.
    QCoro::Task<> data = loadInitialPatientData(self);
    co_await std::move(name);
    co_await std::move(data);
    co_return;
  }
  co_await createPatient(self);
}

// The row, once inserted, is cached also when the screen went away meanwhile, so the next import
// of this patient finds it instead of creating another one: the cache and the rows are reached
// through locals, the screen only through its guard.
QCoro::Task<> ConsultationPatientSteps::createPatient(Self self) {
  ConsultationServices& services = self->services_;
  ConsultationPatientRows rows = self->rows_;
  logInfo(QStringLiteral("[PATIENT_CREATION] Starting hotkey patient creation flow"));
  logInfo(QStringLiteral("[PATIENT_CREATION] Initial patient ID: \"%1\" (should be empty)")
              .arg(self->id_));
  const QString identifier = *self->parameters_.initialRawPatientIdentifier;
  KnownPatientTexts::instance().rememberPatient(identifier);
  self->ui_.setLoading(true);
  self->ui_.setPatientName(identifier);
  self->ui_.clearNameError();
  try {
    logInfo(QStringLiteral("[PATIENT_CREATION] Retrieving password for encryption..."));
    const QString hash = co_await self->requirePasswordHash(
        QStringLiteral("Password not found for encrypting new patient name."),
        QStringLiteral("[PATIENT_CREATION] ERROR: Password not found"));
    if (!self) co_return;
    // Read back from the ui state after the wait, so this is the text that gets encrypted, looked
    // up and cached, while the age is later taken from identifier. An empty name stops the
    // creation before anything is inserted.
    const QString name = self->ui_.patientName();
    if (name.isEmpty()) {
      logWarning(QStringLiteral("[PATIENT_CREATION] ERROR: Patient name is null"));
      throw PatientStepError(QStringLiteral("Patient name is null, cannot encrypt."));
    }
    logInfo(QStringLiteral("[PATIENT_CREATION] Encrypting patient name..."));
    const QString ciphertext = co_await services.crypto.encrypt(name, hash);
    if (!self) co_return;
    // No row may ever hold an identifier that cannot be read back.
    if (ciphertext.isEmpty())
      throw PatientStepError(QStringLiteral("Failed to encrypt patient identifier."));
    // Set before the lookup, so for a known patient the load that follows keeps this ciphertext
    // instead of taking the row's.
    self->encryptedName_ = ciphertext;
    logInfo(QStringLiteral("[PATIENT_CREATION] Encrypted patient name generated"));

    // A patient already in the cache gets no second row. This path skips the age write and the
    // screenshot. Should the cached id have no row any more, the load removes the entry and
    // inserts the patient anew.
    if (const std::optional<QString> existing = services.cache.lookup(name)) {
      logInfo(QStringLiteral("[PATIENT_CREATION] Patient already exists with ID: ") + *existing);
      logInfo(QStringLiteral("[CONVERSATION_PAGE] Setting patient ID in recordingStateProvider "
                             "for existing patient: \"%1\"")
                  .arg(*existing));
      self->takePatient(*existing);
      co_await loadInitialPatientData(self);
      co_return;
    }

    const std::optional<HostedUser> user = services.client.auth().currentUser();
    logInfo(QStringLiteral("[PATIENT_CREATION] Current user ID: ") +
            (user ? user->id : QStringLiteral("null")));
    if (!user) {
      logWarning(QStringLiteral("[PATIENT_CREATION] ERROR: User not authenticated"));
      throw PatientStepError(QStringLiteral("User not authenticated. Cannot create patient."));
    }
    logInfo(QStringLiteral("[PATIENT_CREATION] Inserting patient into database..."));
    logInfo(QStringLiteral("[PATIENT_CREATION] Patient data: patientnumber=[redacted, %1 "
                           "characters], user_id=")
                .arg(ciphertext.size()) +
            user->id);
    const Json inserted = co_await rows.insertPatient(ciphertext, user->id);
    // The answer's rows carry their "id" and nothing else.
    logInfo(QStringLiteral("[PATIENT_CREATION] Database response: ") + toJsonText(inserted));
    const std::optional<QString> id = ConsultationPatientRows::insertedId(inserted);
    if (!id) {
      logWarning(QStringLiteral(
          "[PATIENT_CREATION] ERROR: Failed to create patient - empty response or null ID"));
      throw PatientStepError(QStringLiteral("Failed to create new patient or retrieve ID."));
    }
    // Known to the cache even when the screen has gone meanwhile: the row exists.
    logInfo(QStringLiteral("[PATIENT_CREATION] Adding patient to cache..."));
    services.cache.add(*id, ciphertext, name);
    if (!self) co_return;
    logInfo(QStringLiteral("[PATIENT_CREATION] SUCCESS: Patient created with ID: ") + *id);
    logInfo(
        QStringLiteral("[PATIENT_CREATION] Updating PatientFormProvider with new patient ID..."));
    logInfo(QStringLiteral("[CONVERSATION_PAGE] Setting patient ID in recordingStateProvider for "
                           "new patient: \"%1\"")
                .arg(*id));
    // Comes first because takeScreenshot reads id_. The age write and the screenshot are not
    // awaited, so the loading ends without them and a failure of either does not undo the
    // creation.
    self->takePatient(*id);
    logInfo(QStringLiteral("[PATIENT_CREATION] PatientFormProvider updated"));
    updatePatientAge(self, *id, identifier);
    takeScreenshot(self);
    self->ui_.setLoading(false);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logWarning(
        QStringLiteral("[PATIENT_CREATION] ERROR during new patient initialization via "
                       "hotkey:"));
    logWarning(QStringLiteral("[PATIENT_CREATION] Error: ") + describeError(error));
    if (!self) co_return;
    logWarning(QStringLiteral("[PATIENT_CREATION] Current state - Patient ID: ") + self->id_ +
               QStringLiteral(", Encrypted name: [redacted, %1 characters]")
                   .arg(self->encryptedName_.size()));
    self->showInitializationError(error);
  }
}

// Copies the shared pointer into the coroutine, so the service stays alive through the wait even
// if the screen goes. A failure is logged in any case and becomes a toast only if the object still
// exists.
QCoro::Task<> ConsultationPatientSteps::takeScreenshot(Self self) {
  const std::shared_ptr<ScreenshotService> service = self->screenshots_;
  const std::optional<quint64> window =
      self->parameters_.emrWindowHandle ? std::optional<quint64>(*self->parameters_.emrWindowHandle)
                                        : std::nullopt;
  try {
    co_await service->captureAndSend(window, self->id_);
  } catch (...) {
    logWarning(QStringLiteral("Error in async screenshot handling: ") +
               describeError(std::current_exception()));
    if (!self) co_return;
    self->showToast(QStringLiteral("warning"), QStringLiteral("conversation.screenshotErrorTitle"),
                    QStringLiteral("conversation.screenshotErrorDesc"), kScreenshotErrorToastMs);
  }
}

// Reads the row of id_ into the form. A hidden screen returns at once, before the loading flag is
// touched. The id is copied before the wait, because id_ may name another patient when the answer
// arrives.
QCoro::Task<> ConsultationPatientSteps::loadInitialPatientData(Self self) {
  if (!self->isShown()) co_return;
  PatientFormService& form = self->services_.recording.patientForm();
  if (self->id_.isEmpty()) {
    logWarning(QStringLiteral("LoadInitialPatientData: Skipping, patient ID is empty."));
    self->ui_.setLoading(false);
    self->showFormError(self->strings().tr(QStringLiteral("error.patientIdNotPresent")));
    co_return;
  }
  const QString id = self->id_;
  logInfo(QStringLiteral("Loading initial data for patient ID: ") + id);
  self->ui_.setLoading(true);
  self->showFormError(QString());
  // C++ forbids co_await inside a catch block, so the handler only notes that recovery is wanted,
  // and it runs after the try statement.
  bool recover = false;
  const TargetGuard<QString> patient = self->boundPatient(id);
  try {
    const Json row = co_await self->rows_.loadFormRow(id);
    // A row of a patient this screen no longer shows is not loaded into the form, nor into a
    // form that another screen has bound meanwhile: a covered screen loads again when shown.
    if (!self) co_return;
    // The guard's callback reads members of this object, so self has to be tested before patient,
    // here and in both handlers.
    if (!patient) {
      self->dropRowAnswer(id);
      co_return;
    }
    const QString patientnumber = columnText(row, "patientnumber").value_or(QString());
    form.loadFromDatabase(row);
    if (self->encryptedName_.isEmpty() && !patientnumber.isEmpty())
      self->encryptedName_ = patientnumber;
    self->ui_.setLoading(false);
    logInfo(QStringLiteral("Initial data loaded successfully."));
    // Covers the case where initialize found no ciphertext to decrypt. With a raw identifier,
    // decryptName just shows that identifier again.
    if (!self->encryptedName_.isEmpty() && !patientnumber.isEmpty()) co_await decryptName(self);
    co_return;
  } catch (const DatabaseError& error) {
    if (!self) co_return;
    if (!patient) {
      self->dropRowAnswer(id);
      co_return;
    }
    if (error.code() == QLatin1String("PGRST116")) {
      logWarning(QStringLiteral("[PGRST116] Patient %1 not found in database").arg(id));
      // The id leads to no row, so its cache entry goes; otherwise the next lookup of this name
      // could open the same id again. With a raw identifier at hand the patient can be inserted
      // anew; without one the form only reports that the patient was not found.
      self->services_.cache.remove(id);
      if (self->parameters_.initialRawPatientIdentifier) {
        recover = true;
      } else {
        self->ui_.setLoading(false);
        self->showFormError(kPatientNotFound);
      }
    } else {
      self->showFormError(localizedErrorMessage(self->strings(), std::current_exception()));
      self->ui_.setLoading(false);
      logWarning(QStringLiteral("Error loading initial data: %1 (Code: %2)")
                     .arg(error.message(), error.code()));
    }
  } catch (...) {
    const QString text = describeError(std::current_exception());
    logWarning(QStringLiteral("Unexpected error loading initial data: ") + text);
    if (!self) co_return;
    if (!patient) {
      self->dropRowAnswer(id);
      co_return;
    }
    self->ui_.setLoading(false);
    self->showFormError(QStringLiteral("An unexpected error occurred loading data: ") + text);
  }
  if (recover) co_await recoverMissingPatient(self);
}

// Inserts a new row for a raw identifier whose old row has vanished. It resembles createPatient,
// but encrypts the identifier itself rather than the ui name, makes no cache lookup and takes no
// screenshot. services and rows are locals, so a finished insert is cached even after the screen
// has gone.
QCoro::Task<> ConsultationPatientSteps::recoverMissingPatient(Self self) {
  ConsultationServices& services = self->services_;
  ConsultationPatientRows rows = self->rows_;
  const QString identifier = *self->parameters_.initialRawPatientIdentifier;
  try {
    const std::optional<HostedUser> user = services.client.auth().currentUser();
    if (!user) {
      logWarning(QStringLiteral("[PGRST116_RECOVERY] ERROR: User not authenticated"));
      throw PatientStepError(QStringLiteral("User not authenticated. Cannot create patient."));
    }
    const QString hash = co_await self->requirePasswordHash(
        QStringLiteral("Password not found for encrypting patient name."),
        QStringLiteral("[PGRST116_RECOVERY] ERROR: Password not found"));
    if (!self) co_return;
    const QString ciphertext = co_await services.crypto.encrypt(identifier, hash);
    if (!self) co_return;
    if (ciphertext.isEmpty())
      throw PatientStepError(QStringLiteral("Failed to encrypt patient identifier."));
    self->encryptedName_ = ciphertext;
    const Json inserted = co_await rows.insertPatient(ciphertext, user->id);
    const std::optional<QString> id = ConsultationPatientRows::insertedId(inserted);
    if (!id) {
      logWarning(QStringLiteral("[PGRST116_RECOVERY] ERROR: Failed to create patient"));
      throw PatientStepError(QStringLiteral("Failed to create patient during recovery."));
    }
    services.cache.add(*id, ciphertext, identifier);
    if (!self) co_return;
    logInfo(QStringLiteral("[PGRST116_RECOVERY] Patient created with ID: ") + *id);
    // From here id_ names the new row instead of the vanished one. No load follows, since the
    // insert stored nothing but the identifier and its owner.
    self->takePatient(*id);
    updatePatientAge(self, *id, identifier);
    self->ui_.setLoading(false);
    logInfo(QStringLiteral("[PGRST116_RECOVERY] Recovery complete - patient ready"));
  } catch (...) {
    // The screen must not keep loading for ever: it ends the loading and says what failed.
    const std::exception_ptr error = std::current_exception();
    logWarning(QStringLiteral("[PGRST116_RECOVERY] Recovery failed: ") + describeError(error));
    if (self) self->showInitializationError(error);
  }
}

// The callback yields id_ only while the screen acts on the session. A load begun for patient 7
// thus loses its target when id_ becomes 8, and also when the screen stops acting on the session
// while id_ is still 7. It captures this, so the guard must not be asked once the object is gone.
TargetGuard<QString> ConsultationPatientSteps::boundPatient(QString id) const {
  return TargetGuard<QString>(QStringLiteral("Patient row load"), std::move(id), [this] {
    return actsOnSession_() ? std::optional<QString>(id_) : std::nullopt;
  });
}

void ConsultationPatientSteps::dropRowAnswer(const QString& id) {
  logInfo(
      QStringLiteral("Row answer of patient %1 dropped: the screen does not act on it").arg(id));
  // Its own load is over either way: a covered screen loads again when it is shown again.
  if (id_ == id) ui_.setLoading(false);
}

// The only place where id_ changes after construction. It is set first because guards and later
// loads read it, and the bind precedes onPatientChanged, so the session already has the new id
// when a recording still running is stopped there.
void ConsultationPatientSteps::takePatient(const QString& id) {
  id_ = id;
  bindPatient(id);
  onPatientChanged();
}

// The cause is localized first and then placed into the translated sentence as its "error"
// parameter. Ending the loading here is what lets both creation paths fail without a screen that
// keeps waiting.
void ConsultationPatientSteps::showInitializationError(const std::exception_ptr& error) {
  ui_.setLoading(false);
  showFormError(
      translateWithParams(strings(), QStringLiteral("error.patientInitialization"),
                          {{QStringLiteral("error"), localizedErrorMessage(strings(), error)}}));
}

// ---- the name ----

QCoro::Task<> ConsultationPatientSteps::decryptName(Self self) {
  // A raw identifier is already the readable name, so neither password nor cache is needed. It is
  // registered with KnownPatientTexts even when the screen is hidden; only the display depends on
  // isShown.
  if (self->parameters_.initialRawPatientIdentifier) {
    KnownPatientTexts::instance().rememberPatient(*self->parameters_.initialRawPatientIdentifier);
    if (self->isShown()) self->ui_.setPatientName(*self->parameters_.initialRawPatientIdentifier);
    co_return;
  }
  const QString ciphertext = self->encryptedName_;
  if (ciphertext.isEmpty()) {
    logInfo(QStringLiteral("DecryptName: No encrypted name available and not a hotkey flow."));
    if (!self->isShown()) co_return;
    self->ui_.setPatientName(self->strings().tr(QStringLiteral("ui.nameNotAvailable")));
    self->ui_.setNameError(self->strings().tr(QStringLiteral("ui.noNameToDecrypt")));
    co_return;
  }
  if (const std::optional<QString> cached = self->services_.cache.decryptedName(ciphertext)) {
    KnownPatientTexts::instance().rememberPatient(*cached);
    logInfo(QStringLiteral("Using cached decrypted name for patient"));
    if (!self->isShown()) co_return;
    self->ui_.setPatientName(*cached);
    self->ui_.clearNameError();
    co_return;
  }
  // Copied before the wait: if id_ changes meanwhile, the name is still cached under the patient
  // whose ciphertext was decrypted.
  const QString patient = self->id_;
  const NameDecryption name = co_await self->decryptPatientName(ciphertext);
  if (!self) co_return;
  if (name.hasName()) {
    KnownPatientTexts::instance().rememberPatient(name.identifier);
    self->ui_.setPatientName(name.identifier);
    self->ui_.clearNameError();
    self->services_.cache.add(patient, ciphertext, name.identifier);
  } else {
    // A failure text is never shown or cached as a name.
    logWarning(QStringLiteral("Error decrypting patient name: ") + name.failure);
    // The ciphertext takes the name's place with the name error beside it. Nothing is cached on
    // this path, so a later decryptName can try again.
    self->ui_.setPatientName(ciphertext);
    self->ui_.setNameError(self->strings().tr(QStringLiteral("ui.nameCouldNotBeDecrypted")));
  }
}

// An absent password is answered with an empty identifier and a failure text, not an exception, so
// decryptName handles it like a failed decryption. services is a local reference because the
// object may have gone when the hash arrives.
QCoro::Task<NameDecryption> ConsultationPatientSteps::decryptPatientName(QString ciphertext) {
  ConsultationServices& services = services_;
  const std::optional<QString> hash = co_await services.credentials.passwordHashIfStored();
  if (!hash) {
    logWarning(QStringLiteral("Error decrypting name: Could not retrieve password."));
    co_return NameDecryption{{}, QStringLiteral("Could not retrieve password for decryption.")};
  }
  co_return co_await services.crypto.decrypt(ciphertext, *hash);
}

// ---- age, gender, bound template, duration ----

QCoro::Task<> ConsultationPatientSteps::updatePatientAge(Self self, QString patientId,
                                                         QString identifier) {
  logInfo(QStringLiteral("[PATIENT_AGE] Starting age extraction for patient: ") + patientId);
  // An identifier without a readable birth date simply ends the step with a log line; the patient
  // stays without an age, and no toast appears.
  const std::optional<QString> birthDate = extractBirthDate(identifier);
  if (!birthDate) {
    logInfo(QStringLiteral("[PATIENT_AGE] Could not extract DOB from identifier"));
    co_return;
  }
  const std::optional<int> age = ageFromBirthDate(*birthDate, self->services_.clock.now().date());
  if (!age) co_return;
  try {
    logInfo(QStringLiteral("[PATIENT_AGE] Calculated age: %1").arg(*age));
    co_await self->rows_.saveAge(patientId, *age);
    logInfo(QStringLiteral("[PATIENT_AGE] Successfully saved age %1 for patient %2")
                .arg(*age)
                .arg(patientId));
  } catch (...) {
    logWarning(QStringLiteral("[PATIENT_AGE] Error updating age: ") +
               describeError(std::current_exception()));
    if (self)
      self->showToast(QStringLiteral("warning"), QStringLiteral("patient.age.updateFailed.title"),
                      QStringLiteral("patient.age.updateFailed.description"), 3000);
  }
}

// Makes two dependent reads: the row, then the template whose id it holds. current() is asked
// after each wait, since the session may have moved on, and it tests self before anything else is
// used.
QCoro::Task<> ConsultationPatientSteps::loadGenderAndTemplateBinding(Self self, QString patientId) {
  RecordingStateNotifier& session = self->services_.recording.recording();
  const quint64 generation = session.patientGeneration();
  const auto current = [&] { return self && session.patientGeneration() == generation; };
  try {
    const ConsultationPatientRows::GenderAndTemplate row =
        co_await self->rows_.readGenderAndTemplate(patientId);
    if (!current()) co_return;
    // An unset gender leaves the ui state as it is instead of clearing it.
    if (row.gender) self->ui_.setPatientGender(row.gender);
    if (!row.templateId || !self->services_.fetchBoundTemplate) co_return;
    const std::optional<BoundTemplate> binding =
        co_await self->services_.fetchBoundTemplate(*row.templateId);
    if (!binding || !current()) co_return;
    session.restoreTemplateBinding(binding->fieldKeys, binding->docMap, *row.templateId,
                                   binding->name);
  } catch (...) {
    logWarning(QStringLiteral("[PATIENT_GENDER] Could not fetch gender: ") +
               describeError(std::current_exception()));
  }
}

// Gives the session its stored starting time. No stored value counts as 0 seconds and is still
// handed over, while a failed read or a changed generation leaves the session's elapsed time
// untouched.
QCoro::Task<> ConsultationPatientSteps::loadInitialDuration(Self self, QString patientId) {
  RecordingStateNotifier& session = self->services_.recording.recording();
  const quint64 generation = session.patientGeneration();
  try {
    HostedStoredDurationReader durations(self->services_.client);
    const std::optional<qint64> seconds = co_await durations.storedSeconds(patientId);
    if (!self || session.patientGeneration() != generation) co_return;
    session.loadInitialElapsed(std::chrono::seconds(seconds.value_or(0)));
  } catch (...) {
    logWarning(QStringLiteral("[TIMER] Could not fetch initial dauer: ") +
               describeError(std::current_exception()));
  }
}

// Works as a toggle: with "m" shown, choosing "m" again gives none, which is saved as null, while
// choosing "f" replaces it. The ui changes at once and is not put back if the write fails.
void ConsultationPatientSteps::chooseGender(const QString& gender) {
  const std::optional<QString> chosen =
      ui_.state().patientGender == gender ? std::nullopt : std::optional<QString>(gender);
  ui_.setPatientGender(chosen);
  // The write goes to the session's patient, not to id_. Without one, the choice stays in the ui
  // state only.
  const std::optional<QString> sessionPatient = services_.recording.recording().state().patientId;
  if (sessionPatient && !sessionPatient->isEmpty()) savePatientGender(chosen, *sessionPatient);
}

QCoro::Task<> ConsultationPatientSteps::savePatientGender(std::optional<QString> gender,
                                                          QString patientId) {
  // Only locals after the write: the screen may be gone.
  try {
    co_await rows_.saveGender(patientId, gender);
    logInfo(QStringLiteral("[PATIENT_GENDER] Saved gender=%1 for patient %2")
                .arg(gender.value_or(QStringLiteral("null")), patientId));
  } catch (...) {
    logWarning(QStringLiteral("[PATIENT_GENDER] Error saving gender for %1: ").arg(patientId) +
               describeError(std::current_exception()));
  }
}

}  // namespace tirva
