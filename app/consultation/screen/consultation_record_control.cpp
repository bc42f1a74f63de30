/*
 * Turns presses of the record button, and the automatic start after a hotkey, into starts and
 * stops of the shared recording session. The button's look is computed afresh from the session,
 * the loading flag and the import flag whenever it is read, and changed() tells the view to read
 * again. Both ways in meet in startOrStop(), which acts only if the session still fits the wanted
 * press; start() then points the session's callbacks at this screen. The session outlives the
 * screen, so those callbacks, and the automatic start after its awaits, go through a guard.
 */
#include "app/consultation/screen/consultation_record_control.h"

#include "app/config/hotkey_preferences.h"
#include "app/consultation/screen/consultation_services.h"
#include "app/consultation/screen/conversation_ui_state.h"
#include "app/consultation/screen/microphone_choice.h"
#include "app/consultation/screen/record_press_hold.h"
#include "app/consultation/sidebar/audio_warnings.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/documentation/message_bar_state.h"
#include "app/documentation/output_mode_notifier.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/recording/coordinator/web_socket_coordinator.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/messages/session_error_text.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/ui/toast_sink.h"

#include <QPointer>

namespace tirva {

namespace {

QString boolText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

ConsultationRecordControl::ConsultationRecordControl(ConsultationServices& services, Screen screen,
                                                     QObject* parent)
    : QObject(parent),
      services_(services),
      screen_(std::move(screen)),
      pressHold_(new RecordPressHold(
          services.clock, recordPressFor(services.recording.recording().state().state), this)) {
  // The hold follows the new state before changed() goes out, so a view that reads enabled() in
  // its slot already sees the button held. The second connection reports the hold's own changes,
  // such as its end, which no session state change would announce.
  connect(&services_.recording.recording(), &RecordingStateNotifier::stateChanged, this, [this] {
    pressHold_->follow(recordPressFor(services_.recording.recording().state().state));
    emit changed();
  });
  connect(pressHold_, &RecordPressHold::changed, this, &ConsultationRecordControl::changed);
}

// ---- the button's look ----

RecordButtonLook ConsultationRecordControl::look() const {
  return recordButtonLook(services_.recording.recording().state(), screen_.ui.isLoading(),
                          screen_.openedByImport);
}

QString ConsultationRecordControl::labelKey() const {
  return look().labelKey;
}
QString ConsultationRecordControl::color() const {
  return look().color;
}
QString ConsultationRecordControl::icon() const {
  return look().icon;
}
bool ConsultationRecordControl::enabled() const {
  return look().enabled && !pressHold_->holding();
}
bool ConsultationRecordControl::pressStops() const {
  return recordPressFor(services_.recording.recording().state().state) == RecordPress::stop;
}
bool ConsultationRecordControl::showsElapsed() const {
  return look().showsElapsed;
}
QString ConsultationRecordControl::elapsedText() const {
  return formatDuration(services_.recording.recording().state().elapsed);
}
bool ConsultationRecordControl::mainRecording() const {
  const RecordingStateData& session = services_.recording.recording().state();
  // A session with a target field name is a dictation into that field and does not count, nor does
  // any state other than recording.
  return session.state == RecordingState::recording && !session.targetFieldName;
}

// ---- presses ----

void ConsultationRecordControl::toggle(bool stopShown) {
  if (pressHold_->holding()) {
    logInfo(QStringLiteral("[ConversationPage] Record press ignored: the button just changed"));
    return;
  }
  // Passes on what the button offered when it was pressed, not what the session allows now;
  // startOrStop() compares the two. The task is not awaited and runs on by itself.
  startOrStop(stopShown ? RecordPress::stop : RecordPress::start);
}

QCoro::Task<> ConsultationRecordControl::startOrStop(RecordPress press) {
  if (screen_.rule.patientId().isEmpty() && !screen_.ui.isLoading()) {
    const AppStrings texts(services_.language.language());
    showMessage(QStringLiteral("warning"), texts.tr(QStringLiteral("recording.notPossible")));
    co_return;
  }
  RecordingStateNotifier& session = services_.recording.recording();
  const RecordingState state = session.state().state;
  // Catches a press that the session has overtaken. For example, the button offered to start, but
  // the hotkey started the session first: the press is start, recordPressFor(state) now gives
  // stop, and nothing happens. Without this check the same click would end the recording that had
  // just begun.
  if (recordPressFor(state) != press) {
    logInfo(QStringLiteral("[ConversationPage] Record press to ") + recordPressName(press) +
            QStringLiteral(" ignored: the session is ") + recordingStateName(state) +
            QStringLiteral(" now"));
    co_return;
  }
  if (press == RecordPress::stop) {
    logInfo(QStringLiteral("[ConversationPage] Stopping recording"));
    // Held until the stop returned: the session may end (and the label change) while the
    // microphone is still being released.
    const RecordPressHold::Stop stopping(pressHold_);
    co_await session.stop();
    co_return;
  }
  co_await start();
}

QCoro::Task<> ConsultationRecordControl::start() {
  RecordingStateNotifier& session = services_.recording.recording();
  const QString patientId = screen_.rule.patientId();
  logInfo(QStringLiteral("[ConversationPage] Starting recording for patient: ") + patientId);
  screen_.audioWarnings.recordingStarting();
  const Self self(this);
  // The session keeps these callbacks beyond this call and may use them when the screen is gone or
  // another one is on top, so they hold a guard instead of a bare pointer and ask actsOnSession()
  // at each call. In order they take recognised text, an error, and the end of the session, which
  // saves the patient form.
  session.setCallbacks(
      [self](const QString& text) {
        if (self.actsOnSession()) self->services_.recording.coordinator().enqueue(text);
      },
      [self](const QString& text) {
        if (self.actsOnSession()) self->handleRecordingError(text);
      },
      [self] {
        if (self.actsOnSession()) self->services_.recording.patientForm().save();
      });
  ConversationUiNotifier& ui = screen_.ui;
  // Done before the session starts, so the German transcript is already in view when the first
  // translated text arrives.
  if (ui.translationArmed()) {
    ui.expandSidebar();
    ui.setTranscriptView(TranscriptView::german);
  }
  // The options are read at the moment of the start: a microphone or documentation style chosen up
  // to now counts for this recording.
  RecordingStateNotifier::StartOptions options;
  options.translate = ui.translationArmed();
  options.outputMode = services_.outputMode.outputMode();
  options.outputModeRecommendation = services_.outputMode.recommendation();
  options.device = screen_.microphones.selected();
  co_await session.start(patientId, std::move(options));
}

void ConsultationRecordControl::handleRecordingError(const QString& text) {
  // Translated once, so that the coordinator and the message bar carry the same wording.
  const QString message = sessionErrorText(text, AppStrings(services_.language.language()));
  services_.recording.coordinator().handleError(message);
  showMessage(QStringLiteral("error"), message);
}

void ConsultationRecordControl::showMessage(const QString& kind, const QString& text) {
  screen_.messages.show(text, kind, kMessageDuration);
}

// ---- the automatic start ----

QCoro::Task<> ConsultationRecordControl::tryAutoRecord(bool isRetry) {
  if (!screen_.fromHotkey) {
    logInfo(QStringLiteral("Auto-record: Not triggered by hotkey, skipping"));
    co_return;
  }
  const Self self(this);
  // Kept from before the awaits, so that the patient shown after the delay can be compared with
  // the one this start was meant for.
  const QString patient = screen_.rule.patientId();
  const bool loading = screen_.ui.isLoading();
  const bool hasError = !services_.recording.patientForm().form().errorMessage.isEmpty();
  logInfo(QStringLiteral("[AUTO-RECORD] Checking conditions..."));
  logInfo(QStringLiteral("[AUTO-RECORD] Patient ID: ") + patient);
  logInfo(QStringLiteral("[AUTO-RECORD] Is loading: ") + boolText(loading));
  logInfo(QStringLiteral("[AUTO-RECORD] Has error: ") + boolText(hasError));
  if (patient.isEmpty() || loading || hasError) {
    logInfo(QStringLiteral("[AUTO-RECORD] Patient not ready or error occurred, skipping"));
    // Only a first try plans another one. The retry comes in with isRetry set and gives up here,
    // which keeps a patient that never becomes ready from causing an endless chain.
    if (!isRetry) scheduleAutoRecordRetry();
    co_return;
  }
  // The screen may be gone after any await below, while the services outlive it; the local
  // reference avoids reaching them through this object.
  ConsultationServices& services = services_;
  const bool enabled = co_await HotkeyPreferences::loadAutoRecordOnHotkey(services.preferences);
  if (!self) co_return;
  logInfo(QStringLiteral("[AUTO-RECORD] Enabled in settings: ") + boolText(enabled));
  if (!enabled) {
    logInfo(QStringLiteral("[AUTO-RECORD] Feature disabled in settings, skipping"));
    co_return;
  }
  logInfo(QStringLiteral("[AUTO-RECORD] Starting: patient=") + patient);
  // If the patient is ready at once, the start comes about 500 ms after the call, plus the time to
  // read the setting. If it is ready only for the retry, the wait is 1000 ms for the retry and 500
  // ms here, so about 1500 ms.
  co_await services.clock.sleep(kAutoRecordDelay);
  // Never for a patient this screen no longer shows.
  if (!self || self->screen_.rule.patientId() != patient) co_return;
  const RecordingState state = services.recording.recording().state().state;
  logInfo(QStringLiteral("[AUTO-RECORD] Current state before start: ") + recordingStateName(state));
  // Asked only after the delay, because the doctor may have pressed the button meanwhile. A busy
  // session also earns a first try its one retry.
  if (state != RecordingState::idle) {
    logInfo(QStringLiteral("[AUTO-RECORD] Recording already in state: ") +
            recordingStateName(state) + QStringLiteral(", skipping"));
    if (!isRetry) self->scheduleAutoRecordRetry();
    co_return;
  }
  if (self.actsOnSession()) {
    const AppStrings texts(services.language.language());
    services.toasts.showToast(QStringLiteral("info"),
                              texts.tr(QStringLiteral("conversation.autoRecordTitle")),
                              texts.tr(QStringLiteral("conversation.autoRecordStarting")), 2000);
  }
  // Takes the same path as a press, so the patient and the session state are checked once more
  // right before the start.
  co_await self->startOrStop(RecordPress::start);
  if (!self) co_return;
  logInfo(QStringLiteral("[AUTO-RECORD] Recording started successfully"));
}

void ConsultationRecordControl::scheduleAutoRecordRetry() {
  // At most one retry waits at a time; further requests are dropped until it has fired.
  if (autoRecordRetryScheduled_) return;
  autoRecordRetryScheduled_ = true;
  const QString patient = screen_.rule.patientId();
  services_.clock.singleShot(kAutoRecordRetryDelay, this, [this, patient] {
    // Cleared before the conditions are checked, so a retry that is turned down still leaves room
    // for a later one. The patient must be the one shown when the retry was planned.
    autoRecordRetryScheduled_ = false;
    if (isShown() && screen_.fromHotkey && screen_.rule.patientId() == patient) tryAutoRecord(true);
  });
}

}  // namespace tirva
