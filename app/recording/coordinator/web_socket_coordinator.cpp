/*
 * Feeds backend texts through a paced queue into the form and the session state holders. enqueue()
 * stamps each text with the session number and whether a recording ran, and a single drainQueue()
 * loop takes them out in order. handleMessage() then filters in a fixed order: empty or malformed,
 * duplicate, wrong patient, idle or outdated session. What is left goes to dispatch(), which picks
 * a handler by the message's members. Handler failures are logged and end there, so one bad text
 * doesn't stop the ones behind it.
 */
#include "app/recording/coordinator/web_socket_coordinator.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/messages/session_protocol.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/session_phase_state.h"
#include "app/recording/session_state/translation_state.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"

#include <QCryptographicHash>
#include <QPointer>

namespace tirva {

namespace {

// Types whose identical text can be news again: a voice mode that goes idle, editing, idle sends
// the same idle text twice, and the second must still take effect. These texts skip isDuplicate()
// altogether and so take no room among the remembered digests.
const QSet<QString>& dedupExemptTypes() {
  static const QSet<QString> types{
      QStringLiteral("voice_mode"),       QStringLiteral("voice_attention"),
      QStringLiteral("command_complete"), QStringLiteral("categorizer_state"),
      QStringLiteral("session_phase"),    QStringLiteral("translation_update"),
      QStringLiteral("translation_state")};
  return types;
}

// A missing or null member is no value, but any other non-text throws, so callers need a catch
// around it.
std::optional<QString> optionalText(const Json& data, const char* key) {
  const auto found = data.find(key);
  if (found == data.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw std::runtime_error(std::string(key) + " is not a text");
  return found->get<QString>();
}

QString orNull(const std::optional<QString>& value) {
  return value.value_or(QStringLiteral("null"));
}

// Lenient where optionalText() is strict: an integer or a text holding one is accepted (" 42 "
// gives 42), while "4.5", a fractional number or anything else counts as not given.
std::optional<qint64> elapsedSeconds(const Json& data) {
  const auto found = data.find("elapsed_seconds");
  if (found == data.end()) return std::nullopt;
  if (found->is_number_integer()) return found->get<qint64>();
  if (!found->is_string()) return std::nullopt;
  bool ok = false;
  const qint64 value = found->get<QString>().trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A mode not listed here falls back to idle.
VoiceMode voiceModeOf(const QString& text) {
  if (text == QLatin1String("directed")) return VoiceMode::directed;
  if (text == QLatin1String("editing")) return VoiceMode::editing;
  if (text == QLatin1String("redoing")) return VoiceMode::redoing;
  if (text == QLatin1String("sweep")) return VoiceMode::sweep;
  return VoiceMode::idle;
}

}  // namespace

WebSocketCoordinator::WebSocketCoordinator(Clock& clock, Targets targets,
                                           std::chrono::milliseconds pacing, QObject* parent)
    : QObject(parent), clock_(clock), targets_(std::move(targets)), pacing_(pacing) {}

// Starts the loop only when none is running; otherwise the running loop reaches the text in its
// turn. With an idle queue and the pacing already elapsed, the text is handled before this
// returns.
void WebSocketCoordinator::enqueue(const QString& message) {
  const bool accepted = targets_.recording.state().state != RecordingState::idle;
  queue_.push(message, {targets_.recording.sessionNumber(), accepted});
  if (!isProcessing_) drainQueue();
}

QCoro::Task<> WebSocketCoordinator::drainQueue() {
  if (isProcessing_ || queue_.empty()) co_return;
  // Held across the waits below, so that a call during a wait can't start a second loop and
  // overtake the text this one has already taken out.
  isProcessing_ = true;
  QPointer<WebSocketCoordinator> self(this);
  while (!queue_.empty()) {
    const std::pair<QString, Arrival> next = queue_.pop();
    if (lastProcessedAtMs_ && pacing_.count() > 0) {
      // With 50 ms pacing, a text reached 20 ms after the previous one waits the remaining 30 ms.
      // The first text, or one that comes after a longer pause, doesn't wait.
      const qint64 since = clock_.elapsedMs() - *lastProcessedAtMs_;
      if (since < pacing_.count()) {
        Clock& clock = clock_;
        co_await clock.sleep(std::chrono::milliseconds{pacing_.count() - since});
        // The coordinator may have been destroyed during the wait; no member may be touched then.
        if (!self) co_return;
      }
    }
    // Stamped before handling, so the pacing runs from start to start and the handler's own time
    // counts towards it.
    lastProcessedAtMs_ = clock_.elapsedMs();
    handleMessage(next.first, next.second.accepted, next.second.session);
  }
  isProcessing_ = false;
}

// Uses the present session number, so only the `accepted` flag can make the session check below
// drop the text.
void WebSocketCoordinator::handleMessage(const QString& message, bool accepted) {
  handleMessage(message, accepted, targets_.recording.sessionNumber());
}

void WebSocketCoordinator::forgetSeenTexts() {
  seenTexts_.clear();
  hashOrder_.clear();
}

// Reports whether the text was seen before and remembers it if not. seenTexts_ answers the lookup
// and hashOrder_ keeps the same digests by age, so both must change together. A repeat doesn't
// renew a digest's age.
bool WebSocketCoordinator::isDuplicate(const QString& text) {
  // A digest takes 32 bytes however long the text is, which matters when each text carries a whole
  // transcript.
  const QByteArray key = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
  if (seenTexts_.contains(key)) {
    logInfo(QStringLiteral("[WEBSOCKET] Skipping duplicate message. Hash: ") +
            QString::fromLatin1(key.toHex().left(16)));
    return true;
  }
  seenTexts_.insert(key);
  hashOrder_.push_back(key);
  // Prunes in bulk: the 1,001st digest removes the 501 oldest and leaves 500. A text whose digest
  // was pruned counts as new again.
  if (static_cast<int>(hashOrder_.size()) > kHashLimit) {
    while (static_cast<int>(hashOrder_.size()) > kHashKeep) {
      seenTexts_.remove(hashOrder_.front());
      hashOrder_.pop_front();
    }
    logInfo(QStringLiteral("[WEBSOCKET] Pruned message hash cache"));
  }
  return false;
}

void WebSocketCoordinator::handleMessage(const QString& message, bool accepted, quint64 session) {
  // Counts skipped and dropped texts too, so the numbers in the log follow arrival order.
  const qint64 n = ++messageCounter_;
  if (message.trimmed().isEmpty()) {
    logInfo(QStringLiteral("[WEBSOCKET] Skipping empty message #%1").arg(n));
    return;
  }
  const std::optional<Json> parsed = parseJson(message.toUtf8());
  if (!parsed || !parsed->is_object()) {
    logWarning(QStringLiteral("[WebSocketCoordinator] Error parsing WebSocket message: not a JSON "
                              "object (%1 chars)")
                   .arg(message.size()));
    return;
  }
  const Json& data = *parsed;
  // Duplicates count within one session only: the same finding in a later consultation is new.
  if (session != seenSession_) {
    forgetSeenTexts();
    seenSession_ = session;
  }
  const std::optional<QString> type = data.contains("type") && data["type"].is_string()
                                          ? std::optional<QString>(data["type"].get<QString>())
                                          : std::nullopt;
  // A text without a `type`, or with one that isn't a text, does go through the duplicate check.
  if (!(type && dedupExemptTypes().contains(*type)) && isDuplicate(message)) return;

  const RecordingStateData& recording = targets_.recording.state();
  const QString formPatient = targets_.form.patientId();
  // Drops only on a proven mismatch: if the recording has no patient or the form shows none, the
  // text goes on.
  if (recording.patientId && !formPatient.isEmpty() && *recording.patientId != formPatient) {
    logWarning(QStringLiteral("[WebSocketCoordinator] DROPPING message #%1 - patient mismatch! "
                              "Recording for: [redacted], Form showing: [redacted]")
                   .arg(n));
    return;
  }
  // A text queued in session 4 but reached in session 5 is dropped even though a recording ran
  // when it arrived. Within the same session the flag from its arrival decides, not the present
  // state.
  if (!accepted || session != targets_.recording.sessionNumber()) {
    logInfo(QStringLiteral("[WebSocketCoordinator] DROPPING message #%1 - recording state is idle")
                .arg(n));
    return;
  }
  const std::optional<QString> status = messageStatus(data);
  if (data.contains("status") || n % 100 == 0) {
    logInfo(QStringLiteral("[WebSocketCoordinator] Msg #%1: ").arg(n) +
            status.value_or(QStringLiteral("transcript update")));
  }
  // An exception that escaped from here would end the drain loop with isProcessing_ still true,
  // and no later text would be handled.
  try {
    dispatch(data, message);
  } catch (...) {
    logWarning(QStringLiteral("[WebSocketCoordinator] Error handling WebSocket message: ") +
               describeError(std::current_exception()));
  }
}

// The first match wins, so the order matters: the four session types come before any look at the
// content, `category` before `transcript`, and both before `status`. A message with both a
// category and a transcript is therefore handled as a category message.
void WebSocketCoordinator::dispatch(const Json& data, const QString& text) {
  const QString type = memberText(data, "type");
  if (type == QLatin1String("session_phase")) return onSessionPhase(data);
  if (type == QLatin1String("voice_mode")) return onVoiceMode(data);
  if (type == QLatin1String("translation_update")) return onTranslationUpdate(data);
  if (type == QLatin1String("translation_state")) return onTranslationState(data);
  if (data.contains("category")) return onCategory(data);
  const std::optional<QStringList> categories =
      targets_.categoryKeys ? targets_.categoryKeys() : std::nullopt;
  if (data.contains("transcript")) return targets_.form.applyServerUpdate(text, categories);
  if (data.contains("status")) {
    const QString status = memberText(data, "status");
    logInfo(QStringLiteral("[WEBSOCKET] Status message: ") + status);
    // Returns at once, so a message that also has the type "recording_complete" isn't completed
    // twice. Any other status goes on to the checks below.
    if (status == session_status::kTranscriptionComplete ||
        status == session_status::kRecordingComplete)
      return onRecordingComplete();
  }
  if (data.contains("type")) {
    if (type == QLatin1String("transcription")) return onTranscription(data);
    if (type == QLatin1String("category")) return onCategory(data);
    if (type == QLatin1String("recording_complete")) return onRecordingComplete();
    // A type not handled above ends here and doesn't reach the form.
    return;
  }
  // Only messages without a type get this far, including those with a status that doesn't complete
  // the recording; the form receives the text as it came.
  targets_.form.applyServerUpdate(text, categories);
}

// All members are read before the holder is touched, so a malformed `source` leaves the phase as
// it was. A missing or unknown phase counts as normal.
void WebSocketCoordinator::onSessionPhase(const Json& data) {
  try {
    const QString phase =
        data.contains("phase") ? memberText(data, "phase") : QStringLiteral("normal");
    const std::optional<QString> source = optionalText(data, "source");
    const std::optional<qint64> elapsed = elapsedSeconds(data);
    logInfo(QStringLiteral("[SESSION_PHASE] Received session_phase: phase=") + phase +
            QStringLiteral(" source=") + orNull(source) + QStringLiteral(" elapsed=") +
            (elapsed ? QString::number(*elapsed) : QStringLiteral("null")));
    targets_.sessionPhase.setPhase(
        elapsed,
        phase == QLatin1String("ending_soon") ? SessionPhase::endingSoon : SessionPhase::normal,
        source);
  } catch (...) {
    logWarning(QStringLiteral("[WebSocketCoordinator] Error handling session_phase message: ") +
               describeError(std::current_exception()));
  }
}

void WebSocketCoordinator::onVoiceMode(const Json& data) {
  try {
    const std::optional<QString> patient = optionalText(data, "patient_id");
    const std::optional<QString>& current = targets_.recording.state().patientId;
    // Compares the message's own patient with the recording's, whereas handleMessage() compares
    // the recording's with the form's. A message that names no patient is let through.
    if (patient && current && *patient != *current) {
      logInfo(
          QStringLiteral("[WebSocketCoordinator] Dropping voice_mode for patient [redacted] "
                         "(current is [redacted])"));
      return;
    }
    const QString mode = data.contains("mode") ? memberText(data, "mode") : QStringLiteral("idle");
    const std::optional<QString> category = optionalText(data, "category");
    logInfo(QStringLiteral("[VOICE_MODE] Received voice_mode: mode=") + mode +
            QStringLiteral(" category=") + orNull(category) + QStringLiteral(" patient=") +
            (patient ? QStringLiteral("[redacted]") : QStringLiteral("null")));
    targets_.voiceMode.setMode(category, voiceModeOf(mode));
  } catch (...) {
    logWarning(QStringLiteral("[WebSocketCoordinator] Error handling voice_mode message: ") +
               describeError(std::current_exception()));
  }
}

void WebSocketCoordinator::onTranslationUpdate(const Json& data) {
  try {
    // A `language` that isn't a text throws while the arguments are evaluated, so update() isn't
    // called and the translation stays as it was.
    targets_.translation.update(memberText(data, "final"), optionalText(data, "language"),
                                memberText(data, "partial"));
  } catch (...) {
    logWarning(QStringLiteral("[WebSocketCoordinator] Error handling translation_update: ") +
               describeError(std::current_exception()));
  }
}

void WebSocketCoordinator::onTranslationState(const Json& data) {
  // Any state other than "unavailable" clears the mark. There is no catch here; a failure is
  // logged by handleMessage().
  targets_.translation.setUnavailable(memberText(data, "state") == QLatin1String("unavailable"));
}

void WebSocketCoordinator::onCategory(const Json& data) {
  try {
    logInfo(QStringLiteral("[WebSocketCoordinator] Processing category message"));
    const std::optional<QStringList> categories =
        targets_.categoryKeys ? targets_.categoryKeys() : std::nullopt;
    const QString category = memberText(data, "category");
    // A missing or null category skips the key check, and the message goes on to the form.
    const bool named = data.contains("category") && !data["category"].is_null();
    // The two transcript names are let through without being among the user's keys. While the keys
    // aren't loaded, nothing is filtered.
    if (named && category != QLatin1String("transcript") &&
        category != QLatin1String("temporaryTranscript") && categories &&
        !categories->contains(category)) {
      logInfo(QStringLiteral("[WebSocketCoordinator] Category not found in database: ") + category);
      return;
    }
    // Serialized anew from the parsed object, so the form gets equal JSON but not necessarily the
    // same characters as the backend sent.
    targets_.form.applyServerUpdate(QString::fromUtf8(toJsonBytes(data)), categories);
  } catch (...) {
    logWarning(QStringLiteral("[WebSocketCoordinator] Error handling category message: ") +
               describeError(std::current_exception()));
  }
}

void WebSocketCoordinator::onTranscription(const Json& data) {
  const QString content = memberText(data, "content");
  // An empty or missing content must not overwrite the transcript already in the form.
  if (content.isEmpty()) return;
  logInfo(QStringLiteral("[WebSocketCoordinator] Updating transcript with content length: %1")
              .arg(content.size()));
  targets_.form.updateField(QStringLiteral("transcript"), content, FieldUpdateSource::system);
}

void WebSocketCoordinator::onRecordingComplete() {
  logInfo(QStringLiteral("[WebSocketCoordinator] Processing recording complete message"));
  // Texts that arrive once the state is idle are stamped as not accepted, while those already
  // queued keep the stamp from their arrival.
  targets_.recording.setIdle();
  logInfo(QStringLiteral("[WebSocketCoordinator] Recording state updated to idle"));
}

// Goes straight to the form as {"error": text}, past the queue, the pacing and the filters, so it
// can overtake texts that are still waiting.
void WebSocketCoordinator::handleError(const QString& errorText) {
  logInfo(QStringLiteral("[WebSocketCoordinator] Handling WebSocket error: ") + errorText);
  Json message = Json::object();
  message["error"] = errorText;
  const std::optional<QStringList> categories =
      targets_.categoryKeys ? targets_.categoryKeys() : std::nullopt;
  targets_.form.applyServerUpdate(QString::fromUtf8(toJsonBytes(message)), categories);
}

}  // namespace tirva
