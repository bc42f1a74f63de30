#include "app/consultation/screen/conversation_page_state.h"

#include "app/consultation/cards/category_rerun.h"

#include "app/config/hotkey_preferences.h"
#include "app/consultation/cards/documentation_card_list_model.h"
#include "app/consultation/screen/consultation_hints.h"
#include "app/consultation/screen/header_controls.h"
#include "app/consultation/screen/microphone_choice.h"
#include "app/consultation/screen/record_button.h"
#include "app/consultation/screen/record_press_hold.h"
#include "app/consultation/send/send_control_state.h"
#include "app/consultation/sidebar/audio_warnings.h"
#include "app/consultation/sidebar/consultation_sidebar_state.h"
#include "app/core/language_state.h"
#include "app/documentation/category_configurations_state.h"
#include "app/documentation/message_bar_state.h"
#include "app/documentation/output_mode_notifier.h"
#include "app/platform/async.h"
#include "app/platform/clock.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/platform/preferences_store.h"
#include "app/recording/patient_form_service.h"
#include "app/recording/recording_state_notifier.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/screenshot_service.h"
#include "app/recording/session_error_text.h"
#include "app/recording/translation_state.h"
#include "app/recording/web_socket_coordinator.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

#include <QTimer>

#include <QVariantMap>
#include <algorithm>

namespace tirva {

namespace {

QString boolText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<QString> optionalText(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return value.toString();
}

}  // namespace

ConsultationParameters ConsultationParameters::fromRouteArguments(const QVariant& arguments) {
  const QVariantMap map = arguments.toMap();
  ConsultationParameters parameters;
  parameters.patientId = map.value(QStringLiteral("patientId")).toString();
  parameters.patientName = map.value(QStringLiteral("patientName")).toString();
  parameters.initialRawPatientIdentifier =
      optionalText(map, QStringLiteral("initialRawPatientIdentifier"));
  const QVariant handle = map.value(QStringLiteral("emrWindowHandle"));
  bool isNumber = false;
  const qint64 number = handle.toLongLong(&isNumber);
  if (handle.isValid() && !handle.isNull() && isNumber) parameters.emrWindowHandle = number;
  parameters.fromHotkey = map.value(QStringLiteral("fromHotkey")).toBool();
  parameters.insuranceType = optionalText(map, QStringLiteral("insuranceType"));
  return parameters;
}

ConversationPageState::ConversationPageState(ConsultationServices& services,
                                             ConsultationParameters parameters)
    : ScreenState(services.navigation, services.language),
      services_(services),
      parameters_(std::move(parameters)),
      rows_(services.client),
      ui_(new ConversationUiNotifier(this)),
      microphones_(new MicrophoneChoice(services.capture, services.preferences, this)),
      messages_(new MessageBarState(services.clock, this)),
      cards_(new DocumentationCardListModel(cardServices(), this)),
      categoryRerun_(new CategoryRerun(
          {[&services] {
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
           [this] { return patientId_; }, [this] { return isShown(); },
           [this](const QString& kind, const QString& key, const QString& parameter,
                  const QString& value) {
             const AppStrings texts = strings();
             showMessage(kind, parameter.isEmpty()
                                   ? texts.tr(key)
                                   : translateWithParams(texts, key, {{parameter, value}}));
           },
           [this](const QSet<QString>& keys) { cards_->setRegeneratingCategories(keys); }},
          this)),
      sidebar_(new ConsultationSidebarState(
          services,
          {*ui_, *messages_, [this] { return patientId_; }, [this] { return isShown(); },
           [this] { return actsOnSession(); }},
          this)),
      send_(new SendControlState(*this, services)),
      hints_(new ConsultationHints(services.recording, this)),
      pressHold_(new RecordPressHold(
          services.clock, recordPressFor(services.recording.recording().state().state), this)),
      screenshots_(services.recording.createScreenshotService()),
      patientId_(parameters_.patientId),
      encryptedPatientName_(parameters_.patientName) {
  RecordingSubsystem& recording = services_.recording;
  connect(ui_, &ConversationUiNotifier::changed, this, [this] {
    emit changed();
    emit recordingChanged();  // the button's look follows the loading state
  });
  connect(&services_.language, &LanguageState::languageChanged, this,
          &ConversationPageState::changed);
  connect(&services_.quickTemplates, &QuickTemplatePresence::changed, this,
          &ConversationPageState::changed);
  connect(&recording.recording(), &RecordingStateNotifier::stateChanged, this, [this] {
    pressHold_->follow(recordPressFor(services_.recording.recording().state().state));
    emit recordingChanged();
  });
  connect(pressHold_, &RecordPressHold::changed, this, &ConversationPageState::recordingChanged);
  connect(&recording.patientForm(), &PatientFormService::formChanged, this,
          &ConversationPageState::formChanged);
  connect(&services_.wordImports, &WordImportNotifier::pendingChanged, this,
          [this] { runLetterImport(); });
  // The insurance toggle follows the categories; the re-categorisation follows form and session.
  connect(&services_.categories, &CategoryConfigurationsState::changed, this,
          &ConversationPageState::changed);
  connect(this, &ConversationPageState::formChanged, this, &ConversationPageState::changed);
  connect(this, &ConversationPageState::recordingChanged, this, &ConversationPageState::changed);
  connect(&services_.noAudioWarning, &NoAudioWarning::enabledChanged, this,
          &ConversationPageState::changed);

  // What the opening does at once, before anything waits.
  if (parameters_.insuranceType) {
    const PatientType type = patientTypeFromInsurance(*parameters_.insuranceType);
    ui_->setPatientType(type);
    logInfo(QStringLiteral("[CONVERSATION_PAGE] Insurance type set to: ") +
            *parameters_.insuranceType + QStringLiteral(" -> ") + patientTypeText(type));
  }
  ui_->resetPatientView();
  recording.translation().reset();
  resetStuckDictation();
  // Once the page is on screen: the binding of the patient, then the asynchronous opening.
  QTimer::singleShot(0, this, [this] {
    if (!isShown()) return;
    afterFirstFrame();
    openAsync();
  });
}

ConversationPageState::~ConversationPageState() = default;

void ConversationPageState::resetStuckDictation() {
  RecordingStateNotifier& session = services_.recording.recording();
  const RecordingStateData& state = session.state();
  const bool connectingWithoutPatient =
      state.state == RecordingState::connecting && !state.patientId;
  if (!state.targetFieldName && !connectingWithoutPatient) return;
  logInfo(
      QStringLiteral("[CONVERSATION_PAGE] Detected stuck field recording state, forcing reset"));
  session.forceResetFieldRecording();
}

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
             messages_->show(text, QStringLiteral("success"), kCopyNoticeDuration);
           },
           [this](const QString& key) { categoryRerun_->recategorizeCategory(key); }},
          recording.recording(),
          services_.categories,
          *ui_,
          services_.send.flushEdits,
          services_.language,
          [this] { return patientId_; },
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
  if (consentGiven_ == given) return;
  consentGiven_ = given;
  cards_->setConsentGiven(given);
  emit changed();
}
QObject* ConversationPageState::hintsObject() {
  return hints_;
}

// ---- opening ----

void ConversationPageState::afterFirstFrame() {
  logInfo(QStringLiteral(
              "[CONVERSATION_PAGE] Setting patient ID in PatientFormProvider (postFrameCallback): "
              "\"%1\"")
              .arg(patientId_));
  logInfo(QStringLiteral(
      "[CONVERSATION_PAGE] WARNING: This might be empty for hotkey-created patients!"));
  bindPatient(patientId_);
  if (patientId_.isEmpty()) return;
  logInfo(QStringLiteral(
              "[CONVERSATION_PAGE] Setting patient ID in recordingStateProvider for GDT mode: "
              "\"%1\"")
              .arg(patientId_));
  loadInitialDuration(patientId_);
  loadGenderAndTemplateBinding(patientId_);
}

QCoro::Task<> ConversationPageState::openAsync() {
  QPointer<ConversationPageState> self(this);
  services_.quickTemplates.value();  // the gender toggle shows when the user has templates
  co_await readScreenPreferences();
  if (!shown(self)) co_return;
  co_await readTransferMode();
  if (!shown(self)) co_return;
  cards_->loadCategories();
  co_await services_.outputMode.load();
  if (!shown(self)) co_return;
  co_await microphones_->loadMicrophones();
  if (!shown(self)) co_return;
  ui_->setLoading(true);
  services_.recording.patientForm().updateField(QStringLiteral("errorMessage"), QString(),
                                                FieldUpdateSource::system);
  co_await initializePatient();
  if (!shown(self)) co_return;
  initialized_ = true;
  bool tookImport = false;
  if (services_.applyBoundTemplate) tookImport = co_await services_.applyBoundTemplate(*this);
  if (!shown(self)) co_return;
  if (parameters_.fromHotkey && !tookImport) co_await tryAutoRecord();
}

QCoro::Task<> ConversationPageState::readScreenPreferences() {
  QPointer<ConversationPageState> self(this);
  PreferencesStore& preferences = services_.preferences;
  try {
    const std::optional<bool> consent =
        co_await preferences.getBool(QStringLiteral("show_consent_checkbox"));
    const std::optional<bool> duration =
        co_await preferences.getBool(QStringLiteral("show_duration_documentation"));
    const std::optional<bool> testAudio =
        co_await preferences.getBool(RecordingStateNotifier::kUseTestAudioKey);
    if (!shown(self)) co_return;
    showConsentCheckbox_ = consent.value_or(false);
    showDurationDocumentation_ = duration.value_or(false);
    cards_->setShowDurationDocumentation(showDurationDocumentation_);
    ui_->setUseTestAudio(testAudio.value_or(false));
    emit changed();
  } catch (...) {
    logWarning(QStringLiteral("[CONVERSATION_PAGE] Could not read the screen's preferences: ") +
               describeError(std::current_exception()));
  }
}

QCoro::Task<> ConversationPageState::readTransferMode() {
  QPointer<ConversationPageState> self(this);
  const QString mode = co_await HotkeyPreferences::loadAutomationMode(services_.preferences);
  if (shown(self)) send_->setTransferMode(mode);
}

QCoro::Task<> ConversationPageState::runLetterImport() {
  if (!services_.applyBoundTemplate || !initialized_ || wordImportInProgress_ || !actsOnSession())
    co_return;
  co_await services_.applyBoundTemplate(*this);
}

// ---- recording ----

void ConversationPageState::toggleRecording(bool stopShown) {
  if (pressHold_->holding()) {
    logInfo(QStringLiteral("[ConversationPage] Record press ignored: the button just changed"));
    return;
  }
  startOrStopRecording(stopShown ? RecordPress::stop : RecordPress::start);
}

QCoro::Task<> ConversationPageState::startOrStopRecording(RecordPress press) {
  if (patientId_.isEmpty() && !ui_->isLoading()) {
    showMessage(QStringLiteral("warning"), strings().tr(QStringLiteral("recording.notPossible")));
    co_return;
  }
  RecordingStateNotifier& session = services_.recording.recording();
  const RecordingState state = session.state().state;
  if (recordPressFor(state) != press) {
    logInfo(QStringLiteral("[ConversationPage] Record press to ") + recordPressName(press) +
            QStringLiteral(" ignored: the session is ") + recordingStateName(state) +
            QStringLiteral(" now"));
    co_return;
  }
  if (press == RecordPress::stop) {
    logInfo(QStringLiteral("[ConversationPage] Stopping recording"));
    co_await session.stop();
    co_return;
  }
  co_await startRecording();
}

QCoro::Task<> ConversationPageState::startRecording() {
  RecordingStateNotifier& session = services_.recording.recording();
  logInfo(QStringLiteral("[ConversationPage] Starting recording for patient: ") + patientId_);
  sidebar_->audioWarnings().recordingStarting();
  QPointer<ConversationPageState> self(this);
  session.setCallbacks(
      [self](const QString& text) {
        if (acts(self)) self->services_.recording.coordinator().enqueue(text);
      },
      [self](const QString& text) {
        if (acts(self)) self->handleRecordingError(text);
      },
      [self] {
        if (acts(self)) self->services_.recording.patientForm().save();
      });
  if (ui_->translationArmed()) {
    ui_->expandSidebar();
    ui_->setTranscriptView(TranscriptView::german);
  }
  RecordingStateNotifier::StartOptions options;
  options.translate = ui_->translationArmed();
  options.outputMode = services_.outputMode.outputMode();
  options.outputModeRecommendation = services_.outputMode.recommendation();
  options.device = microphones_->selected();
  co_await session.start(patientId_, std::move(options));
}

void ConversationPageState::handleRecordingError(const QString& text) {
  const QString message = sessionErrorText(text, strings());
  services_.recording.coordinator().handleError(message);
  showMessage(QStringLiteral("error"), message);
}

QCoro::Task<> ConversationPageState::tryAutoRecord(bool isRetry) {
  if (!parameters_.fromHotkey) {
    logInfo(QStringLiteral("Auto-record: Not triggered by hotkey, skipping"));
    co_return;
  }
  QPointer<ConversationPageState> self(this);
  const bool hasError = !errorMessage().isEmpty();
  logInfo(QStringLiteral("[AUTO-RECORD] Checking conditions..."));
  logInfo(QStringLiteral("[AUTO-RECORD] Patient ID: ") + patientId_);
  logInfo(QStringLiteral("[AUTO-RECORD] Is loading: ") + boolText(ui_->isLoading()));
  logInfo(QStringLiteral("[AUTO-RECORD] Has error: ") + boolText(hasError));
  if (patientId_.isEmpty() || ui_->isLoading() || hasError) {
    logInfo(QStringLiteral("[AUTO-RECORD] Patient not ready or error occurred, skipping"));
    if (!isRetry) scheduleAutoRecordRetry();
    co_return;
  }
  const bool enabled = co_await HotkeyPreferences::loadAutoRecordOnHotkey(services_.preferences);
  if (!shown(self)) co_return;
  logInfo(QStringLiteral("[AUTO-RECORD] Enabled in settings: ") + boolText(enabled));
  if (!enabled) {
    logInfo(QStringLiteral("[AUTO-RECORD] Feature disabled in settings, skipping"));
    co_return;
  }
  const QString patient = patientId_;
  logInfo(QStringLiteral("[AUTO-RECORD] Starting: patient=") + patient);
  co_await services_.clock.sleep(kAutoRecordDelay);
  // Never for a patient this screen no longer shows.
  if (!shown(self) || self->patientId_ != patient) co_return;
  const RecordingState state = services_.recording.recording().state().state;
  logInfo(QStringLiteral("[AUTO-RECORD] Current state before start: ") + recordingStateName(state));
  if (state != RecordingState::idle) {
    logInfo(QStringLiteral("[AUTO-RECORD] Recording already in state: ") +
            recordingStateName(state) + QStringLiteral(", skipping"));
    if (!isRetry) scheduleAutoRecordRetry();
    co_return;
  }
  showToast(QStringLiteral("info"), QStringLiteral("conversation.autoRecordTitle"),
            QStringLiteral("conversation.autoRecordStarting"), 2000);
  co_await startOrStopRecording(RecordPress::start);
  if (!shown(self)) co_return;
  logInfo(QStringLiteral("[AUTO-RECORD] Recording started successfully"));
}

void ConversationPageState::scheduleAutoRecordRetry() {
  if (autoRecordRetryScheduled_) return;
  autoRecordRetryScheduled_ = true;
  const QString patient = patientId_;
  services_.clock.singleShot(kAutoRecordRetryDelay, this, [this, patient] {
    autoRecordRetryScheduled_ = false;
    if (isShown() && parameters_.fromHotkey && patientId_ == patient) tryAutoRecord(true);
  });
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
  recording.recording().clearState();
}

void ConversationPageState::goHome() {
  leave(true);
}

void ConversationPageState::requestBack() {
  leave(false);
}

QCoro::Task<> ConversationPageState::leave(bool home) {
  if (leaving_) co_return;
  leaving_ = true;
  QPointer<ConversationPageState> self(this);
  ScreenNavigation& navigation = this->navigation();
  co_await exitConsultation();
  if (!shown(self)) co_return;
  if (home) {
    navigation.replaceAll(QStringLiteral("/home"));
    co_return;
  }
  messages_->clear();
  leaving_ = false;
  navigation.pop();
}

void ConversationPageState::pageDeactivated() {
  covered_ = true;
}

void ConversationPageState::pageActivated() {
  if (!std::exchange(covered_, false) || !isShown()) return;
  logInfo(QStringLiteral("[ROUTE_AWARE] Restoring patient context: ") + patientId_);
  bindPatient(patientId_);
  loadInitialPatientData();
  readTransferMode();  // the doctor may have changed it on a page above
}

void ConversationPageState::disposeState() {
  logInfo(QStringLiteral("[CLEANUP] Disposing ConversationPage resources"));
  RecordingStateNotifier& session = services_.recording.recording();
  const std::optional<QString> sessionPatient = session.state().patientId;
  if (sessionPatient == patientId_) {
    session.clearPatientId();
    logInfo(QStringLiteral("[CLEANUP] Cleared patient ID from recordingStateProvider"));
  } else {
    logInfo(QStringLiteral("[CLEANUP] Skipping patient ID clear - provider already owned by "
                           "another patient (%1 != %2)")
                .arg(sessionPatient.value_or(QStringLiteral("null")), patientId_));
  }
  if (replaceAnswer_) replaceAnswer_->setValue(false);
  send_->dispose();
}

// ---- the letter import's pieces ----

bool ConversationPageState::actsOnSession() const {
  if (!isTopRoute() || patientId_.isEmpty()) return false;
  RecordingSubsystem& recording = services_.recording;
  return recording.recording().state().patientId == patientId_ &&
         recording.patientForm().patientId() == patientId_;
}

bool ConversationPageState::isStillCurrent(const QString& patientId) const {
  return actsOnSession() && initialized_ && patientId_ == patientId;
}

void ConversationPageState::showWordImportError(const QString& messageKey) {
  showToast(QStringLiteral("warning"), QStringLiteral("wordCom.importErrorTitle"), messageKey,
            4000);
}

void ConversationPageState::showImportedWithoutTemplate() {
  showToast(QStringLiteral("info"), QStringLiteral("wordCom.importNoticeTitle"),
            QStringLiteral("wordCom.importedWithoutTemplate"), 5000);
}

QCoro::Task<bool> ConversationPageState::confirmTemplateReplace(QString text) {
  if (!isShown()) co_return false;
  // One question at a time: an open one counts as not replaced.
  if (replaceAnswer_) replaceAnswer_->setValue(false);
  auto answer = std::make_shared<Settlement<bool>>();
  replaceAnswer_ = answer;
  emit replaceConfirmationRequested(text);
  co_return co_await answer->wait();
}

void ConversationPageState::answerReplaceConfirmation(bool replace) {
  if (std::shared_ptr<Settlement<bool>> answer = std::exchange(replaceAnswer_, nullptr))
    answer->setValue(replace);
}

void ConversationPageState::onTemplateFillOutcome(const TemplateFillResult& result) {
  if (!isShown()) return;
  if (result.outcome == TemplateFillOutcome::noTranscript) {
    showToast(QStringLiteral("info"), QStringLiteral("wordCom.importNoticeTitle"),
              QStringLiteral("schnellvorlagen.fillNoTranscript"), 5000);
  } else if (result.outcome == TemplateFillOutcome::transientFailure) {
    const AppStrings texts = strings();
    QPointer<ConversationPageState> self(this);
    messages_->show(texts.tr(QStringLiteral("schnellvorlagen.fillFailedRetry")),
                    QStringLiteral("warning"), kFillRetryMessageDuration,
                    {texts.tr(QStringLiteral("schnellvorlagen.fillRetry")), [self, result] {
                       if (self) self->retryTemplateFill(result);
                     }});
  }
}

QCoro::Task<> ConversationPageState::retryTemplateFill(TemplateFillResult result) {
  QPointer<ConversationPageState> self(this);
  try {
    const TemplateFillResult next = co_await result.retry();
    if (shown(self)) self->onTemplateFillOutcome(next);
  } catch (...) {
    logWarning(QStringLiteral("[WORD_IMPORT] Template fill retry dropped (%1)")
                   .arg(errorTypeName(std::current_exception())));
  }
}

// ---- what the page shows ----

QString ConversationPageState::titleText() const {
  const AppStrings texts = strings();
  const QString& name = ui_->patientName();
  if (ui_->isLoading() && name.isEmpty())
    return texts.tr(QStringLiteral("conversation.loadingName"));
  if (!ui_->nameError().isEmpty()) {
    const QString shownName = name.isEmpty() ? encryptedPatientName_ : name;
    return translateWithParams(texts, QStringLiteral("conversation.patientNameWithError"),
                               {{QStringLiteral("name"), shownName},
                                {QStringLiteral("error"), ui_->nameError().left(20)}});
  }
  if (!name.isEmpty()) return name;
  if (!encryptedPatientName_.isEmpty()) return texts.tr(QStringLiteral("conversation.loadingName"));
  return texts.tr(QStringLiteral("conversation.newPatient"));
}

QString ConversationPageState::errorMessage() const {
  return services_.recording.patientForm().form().errorMessage;
}

bool ConversationPageState::genderControlVisible() const {
  return tirva::genderControlVisible(ui_->state().patientGender,
                                     services_.quickTemplates.current());
}

namespace {

RecordButtonLook currentLook(RecordingSubsystem& recording, const ConversationUiNotifier& ui,
                             const ConsultationParameters& parameters) {
  return recordButtonLook(recording.recording().state(), ui.isLoading(),
                          parameters.initialRawPatientIdentifier.has_value());
}

}  // namespace

QString ConversationPageState::recordLabelKey() const {
  return currentLook(services_.recording, *ui_, parameters_).labelKey;
}
QString ConversationPageState::recordColor() const {
  return currentLook(services_.recording, *ui_, parameters_).color;
}
QString ConversationPageState::recordIcon() const {
  return currentLook(services_.recording, *ui_, parameters_).icon;
}
bool ConversationPageState::recordEnabled() const {
  return currentLook(services_.recording, *ui_, parameters_).enabled && !pressHold_->holding();
}
bool ConversationPageState::recordPressStops() const {
  return recordPressFor(services_.recording.recording().state().state) == RecordPress::stop;
}
bool ConversationPageState::showsElapsed() const {
  return currentLook(services_.recording, *ui_, parameters_).showsElapsed;
}
QString ConversationPageState::elapsedText() const {
  return formatDuration(services_.recording.recording().state().elapsed);
}
bool ConversationPageState::mainRecording() const {
  const RecordingStateData& session = services_.recording.recording().state();
  return session.state == RecordingState::recording && !session.targetFieldName;
}

void ConversationPageState::showMessage(const QString& kind, const QString& text) {
  messages_->show(text, kind, kMessageDuration);
}

void ConversationPageState::showToast(const QString& kind, const QString& titleKey,
                                      const QString& textKey, int durationMs) {
  if (!actsOnSession()) return;
  const AppStrings texts = strings();
  services_.toasts.showToast(kind, texts.tr(titleKey), texts.tr(textKey), durationMs);
}

}  // namespace tirva
