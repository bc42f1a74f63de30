// What the session socket reports (state, failure, messages in batches) and the frames the
// session sends on every connection: the audio format, the template, the doctor's fields.
#include "app/recording/session/recording_state_notifier.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/messages/audio_config.h"

namespace tirva {

// Handles a lost connection and an established one. "connected" arrives on the first connect as
// well as after a reconnect, so the session frames go out each time; other states are ignored
// here, and failures come through onSocketFailure.
void RecordingStateNotifier::onSocketState(ConnectionState state, const QString& tag) {
  if (state == ConnectionState::reconnecting) {
    // After a stop the session only waits for its end: the final-transcript wait goes on, and
    // a reconnect within it may still carry the buffered stop and bring the final transcript.
    if (state_.state != RecordingState::recording) {
      logInfo(tag + QStringLiteral(" Connection lost in state ") +
              recordingStateText(state_.state) + QStringLiteral(", reconnecting"));
      return;
    }
    logInfo(tag + QStringLiteral(" State change: ") + recordingStateText(state_.state) +
            QStringLiteral(" → reconnecting"));
    changeState({.state = RecordingState::reconnecting});
    return;
  }
  if (state != ConnectionState::connected) return;
  // Runs before the socket flushes its buffer, so the backend knows the format, the template
  // and the doctor's fields before any buffered audio.
  sendRequestedAudioConfig();
  templates_.replay(state_.patientId, sockets_.current());
  sendLockedFields();
  // Only a session marked as reconnecting returns to recording. One in another state, such as a
  // stopped one waiting for its final transcript, gets the frames but keeps its state.
  if (state_.state == RecordingState::reconnecting) {
    logInfo(tag + QStringLiteral(" State change: reconnecting → recording"));
    changeState({.state = RecordingState::recording});
  }
}

// Turns the socket's reason into an error text, reports it and then ends the session with
// completion. Apart from the two known codes, the reason is taken as a number of seconds: "30" is
// reported as "CONNECTION_LOST:30".
void RecordingStateNotifier::onSocketFailure(const QString& reason, const QString& tag) {
  const QString socketTag =
      tag == QLatin1String("[TEST_AUDIO]") ? tag : QStringLiteral("[WEBSOCKET]");
  if (reason == QLatin1String("AUTH_EXPIRED")) {
    logWarning(socketTag + QStringLiteral(" Reconnection failed: authentication expired"));
    reportError(QStringLiteral("AUTH_EXPIRED"));
  } else if (reason == QLatin1String("POLICY_VIOLATION")) {
    logWarning(socketTag + QStringLiteral(" Session rejected by server (policy violation)"));
    reportError(QStringLiteral("SESSION_REJECTED"));
  } else {
    logWarning(socketTag + QStringLiteral(" Reconnection failed after ") + reason +
               QStringLiteral(" seconds"));
    reportError(QStringLiteral("CONNECTION_LOST:") + reason);
  }
  cleanup(QStringLiteral("Reconnection failed"), true);
}

// Queues each non-blank text and looks at its status only to decide when the batch runs; acting on
// the content is left to processBatch, which parses the text again.
void RecordingStateNotifier::onSocketMessage(const SocketMessage& message) {
  if (const QByteArray* bytes = std::get_if<QByteArray>(&message)) {
    logWarning(QStringLiteral("[WEBSOCKET] Received unexpected binary message: %1 bytes")
                   .arg(bytes->size()));
    return;
  }
  const QString& text = std::get<QString>(message);
  if (text.trimmed().isEmpty()) {
    logInfo(QStringLiteral("[WEBSOCKET] Skipping empty message"));
    return;
  }
  // Added before the status check so that an urgent message is part of the batch it triggers and
  // is handled after the texts that arrived earlier.
  batch_.add(text);
  const std::optional<Json> parsed = parseJson(text.toUtf8());
  const std::optional<QString> status = parsed ? messageStatus(*parsed) : std::nullopt;
  if (status == session_status::kTranscriptionComplete || status == session_status::kError ||
      status == session_status::kStopAcknowledged) {
    batch_.cancelDue();
    processBatch();
  }
}

// Works through the waiting texts in order and stops at the first one that ends the session. With
// a transcript, a completion and another transcript waiting, the first is handed on, the second is
// handed on and ends the session, and the third is dropped.
void RecordingStateNotifier::processBatch() {
  // The list is local, so callbacks or a clean-up that use batch_ during the loop do not change
  // what is being iterated.
  const QStringList batch = batch_.take();
  for (const QString& text : batch) {
    if (text.trimmed().isEmpty()) {
      logInfo(QStringLiteral("[WEBSOCKET] Skipping empty message in batch"));
      continue;
    }
    const std::optional<Json> parsed = parseJson(text.toUtf8());
    if (!parsed || !parsed->is_object()) {
      // The limit counts the whole batch, not the bad messages: a bad text in a batch of 5 is
      // logged, one in a batch of 6 is skipped silently.
      if (batch.size() <= 5)
        logWarning(QStringLiteral("[WEBSOCKET] Error parsing server message: not a JSON object"));
      continue;
    }
    const std::optional<QString> status = messageStatus(*parsed);
    if (status == session_status::kTranscriptionComplete ||
        status == session_status::kRecordingComplete) {
      const bool final = status == session_status::kTranscriptionComplete;
      logInfo(final ? QStringLiteral("[WEBSOCKET] Received final transcript completion signal")
                    : QStringLiteral("[WEBSOCKET] Received recording_complete signal"));
      // Logged before changeState because logStateChange reads the old state from state_.
      if (final) logStateChange(RecordingState::idle);
      // The order matters: the state is idle and the wait timer stopped before the listeners get
      // the text, and they get the text before the clean-up completes the session.
      changeState({.state = RecordingState::idle});
      finalTranscriptTimer_->stop();
      handOn(text);
      endFromBatch(final ? QStringLiteral("Final transcript received")
                         : QStringLiteral("Recording complete received"));
      return;
    }
    if (status == session_status::kNoAudioWarning) {
      // "resolved" clears the cue and "warning" sets it if it is not set yet; other values are
      // ignored. The message ends here and is not handed on to the listeners.
      if (memberText(*parsed, "state") == QLatin1String("resolved")) {
        clearNoAudio();
      } else if (memberText(*parsed, "state") == QLatin1String("warning") &&
                 !state_.silentAudioDetected) {
        logInfo(QStringLiteral("[RECORDING] Backend reports no speech - showing no-audio cue"));
        changeState({.silentAudioDetected = true});
      }
      continue;
    }
    if (status == session_status::kStopAcknowledged) {
      logInfo(QStringLiteral("[WEBSOCKET] Backend acknowledged recording stop"));
      continue;
    }
    if (status == session_status::kError) {
      logWarning(QStringLiteral("[WEBSOCKET] Received error from server"));
      const QString message = memberText(*parsed, "message");
      // An error without a message text is reported with the default text. Like a completion it
      // ends the batch, but the message itself is not handed on.
      reportError(message.isEmpty() ? QStringLiteral("Transcription service error") : message);
      finalTranscriptTimer_->stop();
      endFromBatch(QStringLiteral("Server error received"));
      return;
    }
    handOn(text);
  }
}

void RecordingStateNotifier::endFromBatch(const QString& reason) {
  // Inside a clean-up the running one finishes the job, with completion, once.
  if (batch_.deferEnd()) return;
  cleanup(reason, true);
}

void RecordingStateNotifier::handOn(const QString& text) {
  listeners_.handOn(text);
}

// ---- client frames

void RecordingStateNotifier::sendRequestedAudioConfig() {
  if (!sockets_.current()) {
    logWarning(
        QStringLiteral("[WEBSOCKET] Cannot send audio config - resilience service not available"));
    return;
  }
  // A frame that could not be sent is only logged; onSocketState still carries on with the
  // template and the locked fields.
  if (sockets_.current()->sendText(requestedAudioConfig())) {
    logInfo(QStringLiteral("[WEBSOCKET] Sent audio configuration as TEXT: 16kHz, mono, PCM16"));
  } else {
    logWarning(QStringLiteral("[WEBSOCKET] Error sending audio config via resilience: not sent"));
  }
}

void RecordingStateNotifier::sendMeasuredAudioConfig(const QString& logPrefix) {
  if (!sockets_.current() || !audioHelper_) return;
  const std::optional<int> rate = audioHelper_->sampleRate();
  const std::optional<int> channels = audioHelper_->channels();
  // Rate and channels are passed on as optionals, so an unknown value stays unknown to
  // measuredAudioConfig. The fallbacks 0 and 1 below serve only the log, which then shows "0Hz
  // 1ch".
  sockets_.current()->sendText(measuredAudioConfig(rate, channels, audioHelper_->bitsPerSample()));
  const bool negotiated = logPrefix.contains(QStringLiteral("negotiated"));
  logInfo(logPrefix + QStringLiteral("%1Hz %2ch ").arg(rate.value_or(0)).arg(channels.value_or(1)) +
          (negotiated ? QStringLiteral("(from MF)") : QStringLiteral("(measured)")));
}

void RecordingStateNotifier::sendLockedFields() {
  QStringList locked(services_.protection.state().lockedFields.begin(),
                     services_.protection.state().lockedFields.end());
  locked.sort();
  for (const QString& key : locked) sendOwnership(true, key);
}

bool RecordingStateNotifier::sendTemplateApplied(const Json& fieldTexts) {
  return templates_.sendApplied(fieldTexts, sockets_.current());
}

bool RecordingStateNotifier::sendTemplateCleared() {
  return templates_.clear(state_.patientId, sockets_.current());
}

bool RecordingStateNotifier::sendTemplateFieldUpdated(const QString& field, const QString& text) {
  return templates_.sendFieldUpdated(field, text, sockets_.current());
}

// Sends only when the form shows the patient the session is bound to. With form patient "12" and
// session patient "7" nothing goes out and the answer is false, so one patient's field changes do
// not reach another's session. Used by sendLockedFields and, through setSender in the constructor,
// by ownershipReporter_.
bool RecordingStateNotifier::sendOwnership(bool edited, const QString& key) {
  const QString formPatient = services_.form.patientId();
  if (!sockets_.current() || !state_.patientId || formPatient.isEmpty() ||
      formPatient != *state_.patientId)
    return false;
  const bool sent = sockets_.current()->sendText(fieldOwnershipMessage(edited, key));
  logInfo(QStringLiteral("[FIELD_PROTECTION] %1 field=%2 sent=%3")
              .arg(edited ? QStringLiteral("field_edited") : QStringLiteral("field_unlocked"), key,
                   sent ? QStringLiteral("true") : QStringLiteral("false")));
  return sent;
}

bool RecordingStateNotifier::bindTemplate(const QString& templateId, const QString& templateName,
                                          const Json& fieldTexts, std::optional<QString> docMap,
                                          std::optional<WordDocumentRef> wordDocument) {
  return templates_.bind(templateId, templateName, fieldTexts, std::move(docMap),
                         std::move(wordDocument), state_.patientId, sockets_.current());
}

// Unlike bindTemplate this passes no socket; onSocketState calls replay on the next connect.
void RecordingStateNotifier::restoreTemplateBinding(const QSet<QString>& fieldKeys,
                                                    std::optional<QString> docMap,
                                                    const QString& templateId,
                                                    const QString& templateName) {
  templates_.restore(fieldKeys, std::move(docMap), templateId, templateName, state_.patientId);
}

}  // namespace tirva
