/*
 * Runs one consultation screen by building its parts and giving them callbacks that ask the screen
 * for its patient, whether it is shown and whether it may act on the shared session. Signals from
 * the parts and the shared services end in changed, formChanged and recordingChanged. The opening
 * starts in the constructor, continues from a zero timer and runs in fixed order through
 * openAsync, which sets initialized_ before an import or an automatic recording may begin. Leaving
 * goes through leave, which saves and stops the session before it navigates. Disposal releases the
 * session's patient only while this screen still holds it.
 */
#include "app/consultation/screen/conversation_page_state.h"

#include "app/automation/sequence_cancel.h"
#include "app/config/hotkey_preferences.h"
#include "app/consultation/cards/category_rerun.h"
#include "app/consultation/cards/documentation_card_list_model.h"
#include "app/consultation/screen/consultation_hints.h"
#include "app/consultation/screen/consultation_patient_actions.h"
#include "app/consultation/screen/consultation_record_control.h"
#include "app/consultation/screen/consultation_template_notices.h"
#include "app/consultation/screen/demo_consultation.h"
#include "app/consultation/screen/header_controls.h"
#include "app/consultation/screen/microphone_choice.h"
#include "app/consultation/screen/record_button.h"
#include "app/consultation/send/send_control_state.h"
#include "app/consultation/sidebar/audio_warnings.h"
#include "app/consultation/sidebar/consultation_sidebar_state.h"
#include "app/consultation/sidebar/no_audio_warning.h"
#include "app/core/language_state.h"
#include "app/documentation/category_configurations_state.h"
#include "app/documentation/message_bar_state.h"
#include "app/documentation/output_mode_notifier.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/translation_state.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

#include <QTimer>

namespace tirva {

// The initialisers run in the order the members are declared, and later parts dereference earlier
// ones at once: the sidebar takes *ui_ and *messages_, the record control takes
// sidebar_->audioWarnings(). Moving a member up in the header can therefore hand out a pointer
// that is not set yet. The lambdas read members such as categoryRerun_ only when they are called,
// so they may name parts built later. Each part has the screen as its QObject parent or owner
// argument.
ConversationPageState::ConversationPageState(ConsultationServices& services,
                                             ConsultationParameters parameters)
    : ScreenState(services.navigation, services.language),
      services_(services),
      parameters_(std::move(parameters)),
      ui_(new ConversationUiNotifier(this)),
      microphones_(new MicrophoneChoice(services.capture, services.preferences, this)),
      messages_(new MessageBarState(services.clock, this)),
      patient_(
          new ConsultationPatientSteps(services,
                                       {parameters_, *ui_, *messages_, [this] { return isShown(); },
                                        [this] { return actsOnSession(); }},
                                       this)),
      cards_(new DocumentationCardListModel(cardServices(), this)),
      categoryRerun_(new CategoryRerun(
          {[&services] {
             // Either transcript is enough: an empty final one with a filled temporary one still
             // counts as something to categorise.
             const PatientFormData& form = services.recording.patientForm().form();
             return !form.transcript.isEmpty() || !form.temporaryTranscript.isEmpty();
           },
           [&services](const QString& key, const Json& answer, const QString& patientId) {
             return services.recording.patientForm().applyRegeneratedField(key, answer, patientId);
           },
           [&services](QString patientId, QStringList categories) {
             return services.recategorization.rerun(
                 std::move(patientId), services.outputMode.outputMode(),
                 services.outputMode.recommendation(), std::move(categories));
           },
           [this] { return patientId(); }, [this] { return isShown(); },
           [this](const QString& kind, const QString& key, const QString& parameter,
                  const QString& value) {
             // The texts are fetched at the moment of the message, so it appears in the language
             // set then. An empty parameter name means that the key has no placeholder to fill.
             const AppStrings texts = strings();
             showMessage(kind, parameter.isEmpty()
                                   ? texts.tr(key)
                                   : translateWithParams(texts, key, {{parameter, value}}));
           },
           [this](const QSet<QString>& keys) { cards_->setRegeneratingCategories(keys); }},
          this)),
      sidebar_(new ConsultationSidebarState(
          services,
          {*ui_, *messages_, [this] { return patientId(); }, [this] { return isShown(); },
           [this] { return actsOnSession(); }},
          this)),
      send_(new SendControlState(*this, services)),
      hints_(new ConsultationHints(services.recording, this)),
      record_(new ConsultationRecordControl(
          services,
          {*ui_, *microphones_, sidebar_->audioWarnings(), *messages_, rule(),
           parameters_.fromHotkey, parameters_.initialRawPatientIdentifier.has_value()},
          this)),
      actions_(new ConsultationPatientActions(
          services,
          {*ui_, *messages_, navigation(), rule(), [this] { return patient_->encryptedName(); }},
          this)),
      notices_(new ConsultationTemplateNotices(
          services, {*messages_, [this] { return isShown(); }, [this] { return actsOnSession(); }},
          this)) {
  RecordingSubsystem& recording = services_.recording;
  connect(ui_, &ConversationUiNotifier::changed, this, [this] {
    emit changed();
    emit recordingChanged();  // the button's look follows the loading state
  });
  connect(&services_.language, &LanguageState::languageChanged, this,
          &ConversationPageState::changed);
  connect(&services_.quickTemplates, &QuickTemplatePresence::changed, this,
          &ConversationPageState::changed);
  connect(record_, &ConsultationRecordControl::changed, this,
          &ConversationPageState::recordingChanged);
  connect(actions_, &ConsultationPatientActions::changed, this, &ConversationPageState::changed);
  connect(notices_, &ConsultationTemplateNotices::replaceConfirmationRequested, this,
          &ConversationPageState::replaceConfirmationRequested);
  connect(&recording.patientForm(), &PatientFormService::formChanged, this,
          &ConversationPageState::formChanged);
  // The import signal reaches every living consultation screen; runLetterImport decides whether
  // this one may take it.
  connect(&services_.wordImports, &WordImportNotifier::pendingChanged, this,
          [this] { runLetterImport(); });
  // The insurance toggle follows the categories; the re-categorisation follows form and session.
  connect(&services_.categories, &CategoryConfigurationsState::changed, this,
          &ConversationPageState::changed);
  // Form and recording changes also raise changed, because properties such as canRecategorize
  // depend on both but notify through changed alone. The chain runs one way: changed raises
  // neither of the other two, so no loop arises.
  connect(this, &ConversationPageState::formChanged, this, &ConversationPageState::changed);
  connect(this, &ConversationPageState::recordingChanged, this, &ConversationPageState::changed);
  connect(&services_.noAudioWarning, &NoAudioWarning::enabledChanged, this,
          &ConversationPageState::changed);

  // What the opening does at once, before anything waits.
  if (parameters_.insuranceType) {
    // Without an insurance type in the parameters the type in the ui state is left alone. With
    // "Privat" it becomes privat, with another text gkv.
    const PatientType type = patientTypeFromInsurance(*parameters_.insuranceType);
    ui_->setPatientType(type);
    logInfo(QStringLiteral("[CONVERSATION_PAGE] Insurance type set to: ") +
            *parameters_.insuranceType + QStringLiteral(" -> ") + patientTypeText(type));
  }
  // This clears gender, armed translation and transcript view but not the patient type, so the
  // type set just above survives.
  ui_->resetPatientView();
  recording.translation().reset();
  resetStuckDictation();
  // Once the page is on screen: the binding of the patient, then the asynchronous opening.
  QTimer::singleShot(0, this, [this] {
    // The timer fires from the event loop after construction has ended. Its context object drops
    // the call if the screen is destroyed first, and this check covers a screen that still exists
    // but is no longer shown.
    if (!isShown()) return;
    patient_->bindShownPatient();
    openAsync(this);
  });
}

ConversationPageState::~ConversationPageState() = default;

void ConversationPageState::resetStuckDictation() {
  RecordingStateNotifier& session = services_.recording.recording();
  const RecordingStateData& state = session.state();
  // A session that connects with a patient id is a real start and is left alone. Connecting with
  // no id and no target field is reset, and so is a set target field in whatever state the session
  // is.
  const bool connectingWithoutPatient =
      state.state == RecordingState::connecting && !state.patientId;
  if (!state.targetFieldName && !connectingWithoutPatient) return;
  logInfo(
      QStringLiteral("[CONVERSATION_PAGE] Detected stuck field recording state, forcing reset"));
  session.forceResetFieldRecording();
}

// Runs while cards_ is being initialised, so *ui_ must already exist here. messages_,
// categoryRerun_ and the patient are reached through this at call time.
DocumentationCardServices ConversationPageState::cardServices() {
  RecordingSubsystem& recording = services_.recording;
  return {{recording.patientForm(),
           recording.fieldProtection(),
           recording.icdProvenance(),
           recording.voiceMode(),
           services_.codeCatalogs,
           services_.clock,
           services_.toasts,
           services_.usageEvents,
           recording.recording(),
           recording.fieldLiveTranscript(),
           services_.language,
           {},
           [this](const QString& text) {
             // A copy notice stays for two seconds, half as long as the messages shown through
             // showMessage.
             messages_->show(text, QStringLiteral("success"), kCopyNoticeDuration);
           },
           [this](const QString& key) { categoryRerun_->recategorizeCategory(key); }},
          recording.recording(),
          services_.categories,
          *ui_,
          services_.send.flushEdits,
          services_.language,
          [this] { return patientId(); },
          [this] { return actsOnSession(); }};
}

// Each part asks these functions anew on every use, so none of them keeps a patient id or a shown
// state that has become stale.
ConsultationScreenRule ConversationPageState::rule() {
  return {[this] { return patientId(); }, [this] { return isShown(); },
          [this] { return actsOnSession(); }};
}

QObject* ConversationPageState::microphonesObject() {
  return microphones_;
}
QObject* ConversationPageState::messageBarObject() {
  return messages_;
}
QObject* ConversationPageState::cardsObject() {
  return cards_;
}
QObject* ConversationPageState::sidebarObject() {
  return sidebar_;
}
QObject* ConversationPageState::sendObject() {
  return send_;
}

void ConversationPageState::setConsentGiven(bool given) {
  // Writing the same value back, as a two-way binding does, ends here without another signal.
  if (consentGiven_ == given) return;
  consentGiven_ = given;
  cards_->setConsentGiven(given);
  emit changed();
}
QObject* ConversationPageState::hintsObject() {
  return hints_;
}

// ---- opening ----

QCoro::Task<> ConversationPageState::openAsync(Self self) {
  // Nothing is done with the result here: genderControlVisible reads current(), and the changed
  // signal of the quick templates makes the page ask again.
  self->services_.quickTemplates.value();  // the gender toggle shows when the user has templates
  co_await readScreenPreferences(self);
  // The screen may be destroyed during a wait, so the guard is tested after each one before a
  // member is touched. A step added with co_await needs the same test.
  if (!self) co_return;
  co_await readTransferMode(self);
  if (!self) co_return;
  // The opening does not wait for the categories; the page is refreshed by their own changed
  // signal.
  DocumentationCardListModel::loadCategories(self->cards_);
  co_await self->services_.outputMode.load();
  if (!self) co_return;
  co_await MicrophoneChoice::loadMicrophones(self->microphones_);
  if (!self) co_return;
  // Until a name is known, titleText shows the loading text while this is set.
  self->ui_->setLoading(true);
  // The form is shared between screens, so an error text left in it would otherwise appear on this
  // one through errorMessage.
  self->services_.recording.patientForm().updateField(QStringLiteral("errorMessage"), QString(),
                                                      FieldUpdateSource::system);
  co_await ConsultationPatientSteps::initialize(self->patient_);
  if (!self) co_return;
  // Must precede the import: isStillCurrent and runLetterImport both refuse while this is false.
  self->initialized_ = true;
  bool tookImport = false;
  if (self->services_.applyBoundTemplate)
    tookImport = co_await self->services_.applyBoundTemplate(*self.get());
  if (!self) co_return;
  // An import that was taken replaces the automatic start. Opened from the hotkey with tookImport
  // true, no recording starts; with false, or with no import hook set, it does.
  if (self->parameters_.fromHotkey && !tookImport) co_await self->record_->tryAutoRecord();
}

// The values are applied only after all three reads have succeeded. If the third one throws, the
// first two are dropped as well and the defaults stay, but the opening goes on because the
// exception ends here.
QCoro::Task<> ConversationPageState::readScreenPreferences(Self self) {
  PreferencesStore& preferences = self->services_.preferences;
  try {
    const std::optional<bool> consent =
        co_await preferences.getBool(QStringLiteral("show_consent_checkbox"));
    const std::optional<bool> duration =
        co_await preferences.getBool(QStringLiteral("show_duration_documentation"));
    const std::optional<bool> testAudio =
        co_await preferences.getBool(RecordingStateNotifier::kUseTestAudioKey);
    // One check is enough for the three waits, since the reads go through the local reference and
    // do not touch the screen in between.
    if (!self) co_return;
    // A preference that was never stored counts as off.
    self->showConsentCheckbox_ = consent.value_or(false);
    self->showDurationDocumentation_ = duration.value_or(false);
    self->cards_->setShowDurationDocumentation(self->showDurationDocumentation_);
    self->ui_->setUseTestAudio(testAudio.value_or(false));
    emit self->changed();
  } catch (...) {
    logWarning(QStringLiteral("[CONVERSATION_PAGE] Could not read the screen's preferences: ") +
               describeError(std::current_exception()));
  }
}

// pageActivated starts this without waiting for it, so it tests the guard itself and does not rely
// on its caller.
QCoro::Task<> ConversationPageState::readTransferMode(Self self) {
  const QString mode = co_await HotkeyPreferences::loadAutomationMode(self->services_.preferences);
  if (self) self->send_->setTransferMode(mode);
}

// An import that arrives before the opening has ended is left to openAsync, which calls the same
// hook once initialized_ is set. A running import or a screen that does not act on the session
// also ends it here, so one signal to several open screens is taken up only by the bound top one.
QCoro::Task<> ConversationPageState::runLetterImport() {
  if (!services_.applyBoundTemplate || !initialized_ || wordImportInProgress_ || !actsOnSession())
    co_return;
  co_await services_.applyBoundTemplate(*this);
}

// ---- recording ----

void ConversationPageState::toggleRecording(bool stopShown) {
  record_->toggle(stopShown);
}

QCoro::Task<> ConversationPageState::startOrStopRecording(RecordPress press) {
  return record_->startOrStop(press);
}

QCoro::Task<> ConversationPageState::startRecording() {
  return record_->start();
}

QCoro::Task<> ConversationPageState::tryAutoRecord(bool isRetry) {
  return record_->tryAutoRecord(isRetry);
}

// ---- leaving ----

QCoro::Task<> ConversationPageState::exitConsultation() {
  RecordingSubsystem& recording = services_.recording;
  recording.patientForm().save();
  logInfo(QStringLiteral("[NAVIGATION] Triggered fire-and-forget save of patient data"));
  if (recording.recording().state().state != RecordingState::idle) {
    logInfo(QStringLiteral("[NAVIGATION] Cleaning up recording state before exit"));
    co_await recording.recording().stop(true);
  }
  // After the wait this uses the local reference and no member, so the shared session is cleared
  // even if the screen went away during the stop.
  recording.recording().clearState();
}

void ConversationPageState::goHome() {
  leave(this, true);
}

void ConversationPageState::requestBack() {
  leave(this, false);
}

// Both ways out share this path. The flag is set before the first wait, so a second press during a
// slow stop returns at once.
QCoro::Task<> ConversationPageState::leave(Self self, bool home) {
  if (self->leaving_) co_return;
  self->leaving_ = true;
  // Taken before the wait; the guard below still decides whether it is used.
  ScreenNavigation& navigation = self->navigation();
  co_await self->exitConsultation();
  if (!self) co_return;
  // Going home replaces the whole stack, so leaving_ stays set and later presses on this screen do
  // nothing.
  if (home) {
    navigation.replaceAll(QStringLiteral("/home"));
    co_return;
  }
  self->messages_->clear();
  // Reset before the pop, so a later back request is not refused if the screen remains. The pop
  // comes last and nothing touches the screen after it.
  self->leaving_ = false;
  navigation.pop();
}

void ConversationPageState::pageDeactivated() {
  covered_ = true;
}

void ConversationPageState::pageActivated() {
  // The first activation after opening finds covered_ false and does nothing, as openAsync does
  // that work. After a page above has closed it finds true, clears it and restores the patient
  // once.
  if (!std::exchange(covered_, false) || !isShown()) return;
  patient_->restoreShownPatient();
  readTransferMode(this);  // the doctor may have changed it on a page above
}

void ConversationPageState::disposeState() {
  logInfo(QStringLiteral("[CLEANUP] Disposing ConversationPage resources"));
  RecordingStateNotifier& session = services_.recording.recording();
  const std::optional<QString> sessionPatient = session.state().patientId;
  // An empty optional never equals a QString, not even an empty one. A session without a patient
  // therefore takes this branch and is logged as "null".
  if (sessionPatient != patientId()) {
    logInfo(QStringLiteral("[CLEANUP] Skipping patient ID clear - provider already owned by "
                           "another patient (%1 != %2)")
                .arg(sessionPatient.value_or(QStringLiteral("null")), patientId()));
  } else if (services_.sessionBinder != patient_) {
    // The screen below shows the same patient and has bound it again: it is not ours to clear.
    logInfo(
        QStringLiteral("[CLEANUP] Skipping patient ID clear - another screen of the patient "
                       "holds it"));
  } else {
    session.clearPatientId();
    logInfo(QStringLiteral("[CLEANUP] Cleared patient ID from recordingStateProvider"));
  }
  // The notices and the send control are disposed in all three cases, whoever holds the session's
  // patient.
  notices_->dispose();
  send_->dispose();
}

// ---- the letter import's pieces ----

bool ConversationPageState::actsOnSession() const {
  // The empty id is refused first, so a screen without a patient cannot match a form that has none
  // either. For a screen of patient A, session A with form B gives false; both must be A.
  const QString& id = patientId();
  if (!isTopRoute() || id.isEmpty()) return false;
  RecordingSubsystem& recording = services_.recording;
  return recording.recording().state().patientId == id && recording.patientForm().patientId() == id;
}

// Meant for work that remembered its patient before a wait: begun for A, it gets false once the
// screen shows B. The parameter hides the method of the same name, hence this->.
bool ConversationPageState::isStillCurrent(const QString& patientId) const {
  return actsOnSession() && initialized_ && this->patientId() == patientId;
}

void ConversationPageState::showWordImportError(const QString& messageKey) {
  notices_->showWordImportError(messageKey);
}

void ConversationPageState::showImportedWithoutTemplate() {
  notices_->showImportedWithoutTemplate();
}

QCoro::Task<bool> ConversationPageState::confirmTemplateReplace(QString text) {
  return notices_->confirmTemplateReplace(std::move(text));
}

void ConversationPageState::answerReplaceConfirmation(bool replace) {
  notices_->answerReplaceConfirmation(replace);
}

void ConversationPageState::onTemplateFillOutcome(const TemplateFillResult& result) {
  notices_->onTemplateFillOutcome(result);
}

// ---- header and small controls ----

bool ConversationPageState::patientTypeControlVisible() const {
  // The qualification is needed: inside the class the bare name finds this method, which takes no
  // argument.
  return tirva::patientTypeControlVisible(services_.categories.current());
}

void ConversationPageState::choosePatientType(const QString& type) {
  // Only the exact lower-case "privat" selects privat. The opening parameter is spelled "Privat"
  // and goes through patientTypeFromInsurance instead.
  ui_->setPatientType(type == QLatin1String("privat") ? PatientType::privat : PatientType::gkv);
}

bool ConversationPageState::noAudioIndicatorShown() const {
  return services_.noAudioWarning.enabled() &&
         services_.recording.recording().state().silentAudioDetected;
}

bool ConversationPageState::formHasContent() const {
  return services_.recording.patientForm().form().hasContent();
}

// Asks nothing and does not look at formHasContent, so the overwrite question has to come before
// this call.
void ConversationPageState::loadDemoConsultation() {
  services_.recording.patientForm().loadFromDatabase(demoConsultation());
  logInfo(QStringLiteral("[CONVERSATION_PAGE] Demo consultation loaded into the form"));
}

void ConversationPageState::cancelRunningSequence() {
  // Escape without a running sequence does nothing, so no cancel request is left behind for a
  // later one.
  if (!send_->automationRunning()) return;
  logInfo(QStringLiteral("[AUTOMATION] Escape pressed - cancelling the running sequence"));
  requestSequenceCancel();
  // The mark is removed at once, without waiting for the sequence to end, so a second Escape stops
  // at the check above.
  send_->setAutomationRunning(false);
}

void ConversationPageState::chooseGender(const QString& gender) {
  patient_->chooseGender(gender);
}

// ---- the actions on the whole patient ----

QString ConversationPageState::deletePatientMessage() const {
  return actions_->deletePatientMessage();
}

void ConversationPageState::deletePatient() {
  actions_->deletePatient();
}

bool ConversationPageState::isRecategorizing() const {
  return actions_->isRecategorizing();
}

bool ConversationPageState::canRecategorize() const {
  return actions_->canRecategorize();
}

void ConversationPageState::recategorizeAll() {
  actions_->recategorizeAll();
}

// ---- what the page shows ----

QString ConversationPageState::titleText() const {
  // The order of the checks matters. While loading without a name, the loading text wins even over
  // an error. After loading, an error of 30 characters with no plain name gives the encrypted name
  // and the first 20 characters of the error.
  const AppStrings texts = strings();
  const QString& name = ui_->patientName();
  if (ui_->isLoading() && name.isEmpty())
    return texts.tr(QStringLiteral("conversation.loadingName"));
  if (!ui_->nameError().isEmpty()) {
    const QString shownName = name.isEmpty() ? encryptedPatientName() : name;
    return translateWithParams(texts, QStringLiteral("conversation.patientNameWithError"),
                               {{QStringLiteral("name"), shownName},
                                {QStringLiteral("error"), ui_->nameError().left(20)}});
  }
  if (!name.isEmpty()) return name;
  // An encrypted name without a plain one belongs to an existing patient, so the title says
  // loading and not new patient.
  if (!encryptedPatientName().isEmpty())
    return texts.tr(QStringLiteral("conversation.loadingName"));
  return texts.tr(QStringLiteral("conversation.newPatient"));
}

QString ConversationPageState::errorMessage() const {
  return services_.recording.patientForm().form().errorMessage;
}

bool ConversationPageState::genderControlVisible() const {
  return tirva::genderControlVisible(ui_->state().patientGender,
                                     services_.quickTemplates.current());
}

// This and the getters below hold no state of their own. The page reads them again on
// recordingChanged, which follows the record control and the ui state.
QString ConversationPageState::recordLabelKey() const {
  return record_->labelKey();
}
QString ConversationPageState::recordColor() const {
  return record_->color();
}
QString ConversationPageState::recordIcon() const {
  return record_->icon();
}
bool ConversationPageState::recordEnabled() const {
  return record_->enabled();
}
bool ConversationPageState::recordPressStops() const {
  return record_->pressStops();
}
bool ConversationPageState::showsElapsed() const {
  return record_->showsElapsed();
}
QString ConversationPageState::elapsedText() const {
  return record_->elapsedText();
}
bool ConversationPageState::mainRecording() const {
  return record_->mainRecording();
}

// Takes the kind first, while the message bar takes the text first. Both are strings, so a swapped
// call would compile unnoticed.
void ConversationPageState::showMessage(const QString& kind, const QString& text) {
  messages_->show(text, kind, kMessageDuration);
}

}  // namespace tirva
