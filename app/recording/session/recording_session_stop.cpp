// The session's stop, the wait for the final transcript, and the one clean-up that releases
// socket, audio, timers and dictation.
#include "app/recording/session/recording_state_notifier.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/audio/test_audio.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace tirva {

// Handles the states in turn: a field dictation is delegated, a connecting session is cancelled,
// and a streaming one closes its audio and then waits for the final transcript. With `force` there
// is no such wait and the session is closed at once. Without it, a call while idle or already
// waiting changes nothing.
QCoro::Task<> RecordingStateNotifier::stop(bool force) {
  // Read before the first suspension, so that a patient switch during the stop can be noticed
  // later.
  const quint64 generation = epochs_.generation();
  logInfo(QStringLiteral("[RECORDING] Stop requested. Force: %1, Current state: ")
              .arg(force ? QStringLiteral("true") : QStringLiteral("false")) +
          recordingStateText(state_.state));
  // A set field name means the recording belongs to the dictation, so the main session's stop must
  // not touch it directly.
  if (state_.targetFieldName) {
    if (!force && state_.state == RecordingState::recording) {
      co_await fieldDictation_->stop();
    } else if (force || state_.state == RecordingState::connecting) {
      fieldDictation_->forceReset();
    }
    co_return;
  }
  if (state_.state == RecordingState::connecting) {
    cancelConnecting(generation);
    co_return;
  }
  QPointer<RecordingStateNotifier> self(this);
  if (isStreaming(state_.state)) {
    const RecordingState from = state_.state;
    const quint64 session = epochs_.session();
    // The member is emptied before the wait, so a second stop or a cleanup cannot dispose the same
    // helper. The state stays streaming meanwhile, so audio delivered during the closing still
    // goes out ahead of recording_stopped.
    if (HelperPtr helper = std::exchange(audioHelper_, nullptr)) {
      co_await helper->dispose();
      if (!self) co_return;
      // A completion, a patient switch or another stop may have ended this session meanwhile.
      if (!isStreaming(state_.state) || session != epochs_.session() ||
          generation != epochs_.generation()) {
        logInfo(QStringLiteral("[RECORDING] Stop superseded: the session already ended"));
        co_return;
      }
    }
    logInfo(QStringLiteral("[RECORDING] Microphone recording stopped"));
    TestAudio::stop();
    logInfo(QStringLiteral("[RECORDING] Test audio streaming stopped"));
    if (!force) {
      if (ResilientWebSocket* socket = sockets_.current()) {
        // While the socket reconnects the message waits in its buffer.
        socket->send(recordingStoppedMessage());
        logInfo(QStringLiteral("[WEBSOCKET] Sent recording_stopped via resilience service"));
      }
      logInfo(QStringLiteral("[RECORDING] State change: ") + recordingStateText(from) +
              QStringLiteral(" → waitingForTranscript"));
      changeState({.state = RecordingState::waitingForTranscript});
      // Kept for onFinalTranscriptTimeout, whose cleanup compares this generation with the one
      // current by then.
      epochs_.noteStop(generation);
      finalTranscriptTimer_->start(kFinalTranscriptWait, true);
      logInfo(QStringLiteral("[RECORDING] Waiting for final transcript..."));
      co_return;
    }
  }
  if (force) forceClose(generation);
}

// Returns at once when nothing is streaming or waiting. The loop tests the state after each
// signal, because stateChanged may also announce a change that leaves the session waiting.
QCoro::Task<> RecordingStateNotifier::endMainRecording() {
  QPointer<RecordingStateNotifier> self(this);
  if (isStreaming(state_.state)) co_await stop(false);
  // The final transcript still belongs to the consultation; its wait is bounded by
  // kFinalTranscriptWait.
  while (self && state_.state == RecordingState::waitingForTranscript)
    co_await qCoro(this, &RecordingStateNotifier::stateChanged);
}

QCoro::Task<> RecordingStateNotifier::startFieldRecording(QString field, QString currentText,
                                                          QString patientId) {
  co_await fieldDictation_->start(std::move(field), std::move(currentText), std::move(patientId));
}

QCoro::Task<> RecordingStateNotifier::stopFieldRecording() {
  co_await fieldDictation_->stop();
}

void RecordingStateNotifier::forceResetFieldRecording() {
  fieldDictation_->forceReset();
}

void RecordingStateNotifier::cancelConnecting(quint64 generation) {
  logInfo(QStringLiteral("[RECORDING] Cancelling connection attempt"));
  cleanup(QStringLiteral("Connection cancelled by user"), false, generation);
  // cleanup leaves the state alone when the generation no longer matches; this line brings the
  // session to idle in that case too.
  if (state_.state != RecordingState::idle) changeState({.state = RecordingState::idle});
}

// The batch is cleared before cleanup, which would otherwise process the pending texts while
// draining.
void RecordingStateNotifier::forceClose(quint64 generation) {
  logInfo(QStringLiteral("[RECORDING] Force closing, cleaning up resources"));
  finalTranscriptTimer_->stop();
  if (!batch_.isEmpty())
    logInfo(QStringLiteral("[RECORDING] Dropping %1 pending messages on force-close")
                .arg(batch_.size()));
  batch_.clear();
  // The state is read before cleanup sets it to idle, so completion is reported only if a session
  // was really open.
  cleanup(QStringLiteral("Forced stop"), state_.state != RecordingState::idle, generation);
}

void RecordingStateNotifier::onFinalTranscriptTimeout() {
  logInfo(QStringLiteral("[RECORDING] Final transcript timeout reached"));
  if (state_.state == RecordingState::waitingForTranscript)
    cleanup(QStringLiteral("Final transcript timeout"), true, epochs_.stopGeneration());
}

// Stops a recording in the orderly way and forces the other active states. The orderly stop
// returns while the final transcript is still awaited, so the dialog can be requested before it
// arrives. An error in the stop is only logged and does not hold the dialog back.
QCoro::Task<> RecordingStateNotifier::stopRecordingAndShowSendDialog() {
  logInfo(QStringLiteral("[RECORDING] stopRecordingAndShowSendDialog invoked. Current state: ") +
          recordingStateText(state_.state));
  QPointer<RecordingStateNotifier> self(this);
  const quint64 generation = epochs_.generation();
  try {
    if (state_.state == RecordingState::recording) {
      co_await stop(false);
    } else if (state_.state != RecordingState::idle) {
      co_await stop(true);
    }
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] Error stopping before showing send dialog: ") +
               describeError(std::current_exception()));
  }
  if (!self) co_return;
  // The send dialog belongs to the patient that was stopped, not to one opened meanwhile.
  if (generation != epochs_.generation()) {
    logInfo(QStringLiteral("[RECORDING] Send dialog skipped: the patient changed during the stop"));
    co_return;
  }
  changeState({.pendingAction = RecordingAction::shouldShowSendDialog});
}

// Releases everything the session holds, then updates the state and tells the listeners. The
// resources go even when the generation is outdated; only the state update and the completion are
// skipped then.
void RecordingStateNotifier::cleanup(const QString& reason, bool complete,
                                     std::optional<quint64> generation) {
  logInfo(QStringLiteral("[CLEANUP] Starting cleanup: ") + reason);
  // Comes first so that a start still suspended finds its token dead when it resumes.
  epochs_.invalidateStart();
  // The drain stands left of `||` so that it runs even when `complete` is already true; the other
  // way round the pending texts would be left unprocessed.
  if (!batch_.isEmpty()) complete = batch_.drain([this] { processBatch(); }) || complete;
  if (SocketPtr socket = sockets_.take()) {
    logInfo(QStringLiteral("[CLEANUP] Disposing resilience service"));
    if (disposed_) {
      SessionSocketSlot::dispose(std::move(socket));
    } else {
      sockets_.retire(std::move(socket));
    }
  }
  fieldDictation_->release(reason);
  finalTranscriptTimer_->stop();
  batch_.cancelDue();
  const std::chrono::milliseconds finalElapsed = stopwatch_.stop();
  disposeAudio(std::exchange(audioHelper_, nullptr));
  TestAudio::stop();
  logInfo(QStringLiteral("[CLEANUP] Test audio streaming stopped"));
  // A stop begun in generation 3 that gets here in generation 4 must not reset the newer patient's
  // state. Without a generation there is no such check.
  if (generation && *generation != epochs_.generation()) {
    logInfo(QStringLiteral("[CLEANUP] Generation mismatch (%1 vs %2), skipping state update")
                .arg(*generation)
                .arg(epochs_.generation()));
    return;
  }
  logStateChange(RecordingState::idle);
  changeState({.state = RecordingState::idle, .elapsed = finalElapsed});
  resetVoiceAndPhase(QStringLiteral("cleanup"));
  // Told last, after the idle state and the final duration have been set.
  if (complete) listeners_.complete();
  logInfo(QStringLiteral("[CLEANUP] Cleanup complete"));
}

void RecordingStateNotifier::setIdle() {
  // Makes a repeated call harmless: the listeners are not told of a completion twice.
  if (state_.state == RecordingState::idle) return;
  logStateChange(RecordingState::idle, QStringLiteral(" (via setIdle)"));
  cleanup(QStringLiteral("setIdle"), true);
}

}  // namespace tirva
