/*
 * Keeps the session's shared state and the numbers that separate the work of one patient or
 * session from the next. State changes go through setState, which signals stateChanged only on a
 * real difference. Binding another patient first ends the running session and then moves the
 * epochs, so timer reads and ticks begun for the earlier patient find a different generation and
 * drop out. Disposal closes the session while the callbacks are still set and clears them
 * afterwards.
 */
#include "app/recording/session/recording_state_notifier.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/audio/test_audio.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session_state/session_phase_state.h"
#include "app/recording/session_state/translation_state.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace tirva {

// services_ is declared before the members built from it and so is initialised first. The later
// initialisers read the member, because the parameter has been moved from by then; reordering the
// declarations in the header would break this.
RecordingStateNotifier::RecordingStateNotifier(RecordingSessionServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      testAudio_(std::make_unique<TestAudio>(services_.clock, services_.testAudioFolder)),
      ownershipReporter_(services_.protection),
      templates_(services_),
      fieldDictation_(
          std::make_unique<FieldDictation>(services_, static_cast<FieldDictationHost&>(*this))),
      sockets_(services_.clock, services_.tokenProvider),
      batch_(services_.clock, [this] { processBatch(); }),
      finalTranscriptTimer_(services_.clock.createTimer()),
      stopwatch_(services_.clock) {
  ownershipReporter_.setSender(this);
  connect(finalTranscriptTimer_.get(), &ClockTimer::timeout, this,
          [this] { onFinalTranscriptTimeout(); });
}

RecordingStateNotifier::~RecordingStateNotifier() {
  dispose();
}

// disposed_ is set before anything is closed, so a second call, such as the destructor's or one
// made from a completion callback, returns at once. The listeners are cleared last because the
// closing session still needs them.
void RecordingStateNotifier::dispose() {
  if (disposed_) return;
  disposed_ = true;
  logInfo(QStringLiteral("[CLEANUP] Disposing recording state provider"));
  // A forced stop that does not wait for the microphone (the clean-up releases it in the
  // background), so that a running session completes while the callbacks are still set.
  if (state_.state == RecordingState::connecting) {
    cancelConnecting(epochs_.generation());
  } else {
    forceClose(epochs_.generation());
  }
  // Sockets of ended sessions that still deliver their audio end with the application.
  sockets_.endRetired();
  listeners_.clear();
}

void RecordingStateNotifier::setCallbacks(std::function<void(const QString&)> onServerMessage,
                                          std::function<void(const QString&)> onError,
                                          std::function<void()> onComplete) {
  listeners_.set(std::move(onServerMessage), std::move(onError), std::move(onComplete));
}

// The new data is stored before the signal, so directly connected slots read it. Equal data gives
// no signal: setting silentAudioDetected when it is already set stays silent.
void RecordingStateNotifier::setState(const RecordingStateData& next) {
  if (next == state_) return;
  state_ = next;
  emit stateChanged();
}

void RecordingStateNotifier::logStateChange(RecordingState to, const QString& suffix) {
  logInfo(QStringLiteral("[RECORDING] State change: ") + recordingStateText(state_.state) +
          QStringLiteral(" → ") + recordingStateName(to) + suffix);
}
// ---- no-audio state, voice mode and phase

void RecordingStateNotifier::setNoAudio(double level) {
  logInfo(QStringLiteral("[RECORDING] Silent audio detected callback triggered, amplitude: ") +
          QString::number(level));
  changeState({.silentAudioDetected = true});
}

void RecordingStateNotifier::clearNoAudio() {
  if (!state_.silentAudioDetected) return;
  logInfo(QStringLiteral("[RECORDING] Audio resumed - clearing no-audio state"));
  changeState({.silentAudioDetected = false});
}

// Each reset has its own try block, so a failure of the first neither skips the second nor stops
// the caller's patient switch or clearState.
void RecordingStateNotifier::resetVoiceAndPhase(const QString& context) {
  try {
    services_.voiceMode.reset();
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] voice_mode reset failed during ") + context +
               QStringLiteral(" (non-fatal): ") + describeError(std::current_exception()));
  }
  try {
    services_.sessionPhase.reset();
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] session_phase reset failed during ") + context +
               QStringLiteral(" (non-fatal): ") + describeError(std::current_exception()));
  }
}

void RecordingStateNotifier::setPatientId(const QString& patientId) {
  bindPatient(patientId);
}

void RecordingStateNotifier::clearPatientId() {
  bindPatient(std::nullopt);
}

void RecordingStateNotifier::bindPatient(const std::optional<QString>& patientId) {
  // Binding the same patient again keeps the session, its elapsed time and the epochs.
  if (state_.patientId == patientId) {
    changeState({.patientId = patientId});
    return;
  }
  // A dictation belongs to its patient: it ends without a report.
  if (fieldDictation_->isActive()) fieldDictation_->forceReset();
  // A session of the previous patient ends here, with completion first so that its form is
  // saved to its own row; a start still connecting is cancelled.
  if (state_.state == RecordingState::connecting) {
    cleanup(QStringLiteral("Connection cancelled by patient switch"), false);
  } else if (state_.state != RecordingState::idle) {
    finalTranscriptTimer_->stop();
    cleanup(QStringLiteral("Patient switch"), true);
  }
  // The clean-up above has to run first, while state_ and the epochs still belong to the previous
  // patient. Generation 4 and session 9 then become 5 and 10, which makes pending reads and ticks
  // stale.
  epochs_.invalidateStart();
  templates_.followPatient(patientId);
  epochs_.nextPatient();
  stopwatch_.reset();
  batch_.clear();
  resetVoiceAndPhase(QStringLiteral("patient switch"));
  // Patient and elapsed time change in one step, so no signal shows the new patient with the old
  // time.
  changeState({.patientId = patientId, .elapsed = std::chrono::milliseconds{0}});
}

void RecordingStateNotifier::loadInitialElapsed(std::chrono::milliseconds duration) {
  if (state_.state == RecordingState::idle) changeState({.elapsed = duration});
}

void RecordingStateNotifier::clearState() {
  fieldDictation_->release(QStringLiteral("clearState"));
  resetVoiceAndPhase(QStringLiteral("clearState"));
  setState(RecordingStateData{});
}

void RecordingStateNotifier::clearPendingAction() {
  changeState({.pendingAction = RecordingAction::none});
}

// ---- session timer

QCoro::Task<> RecordingStateNotifier::startSessionTimer() {
  const quint64 generation = epochs_.generation();
  const quint64 session = epochs_.session();
  const QString patientId = state_.patientId.value_or(QString());
  QPointer<RecordingStateNotifier> self(this);
  StoredDurationReader& durations = services_.durations;
  qint64 seconds = 0;
  try {
    seconds = (co_await durations.storedSeconds(patientId)).value_or(0);
  } catch (...) {
    // self is tested first: the QPointer is null once the object is destroyed, and no member may
    // be read then. A failed read for the current patient is logged, and the timer can still start
    // from 0.
    if (!self || generation != epochs_.generation()) co_return;
    logWarning(QStringLiteral("[TIMER] Could not fetch dauer: ") +
               describeError(std::current_exception()));
  }
  // The read belongs to one patient and one session; a later one owns the timer.
  if (!self || generation != epochs_.generation() || session != epochs_.session() ||
      !isStreaming(state_.state))
    co_return;
  // A stored 90 seconds is passed as the starting value, so the time continues from there. A tick
  // from before a patient switch stops the ticking instead of writing its time into the new
  // patient's state.
  stopwatch_.start(std::chrono::seconds{seconds}, [this, generation] {
    if (generation != epochs_.generation()) {
      stopwatch_.stopTicking();
      return;
    }
    changeState({.elapsed = stopwatch_.elapsed()});
  });
}

}  // namespace tirva
