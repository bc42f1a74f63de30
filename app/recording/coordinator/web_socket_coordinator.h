#pragma once

#include "app/platform/base/json.h"
#include "app/recording/coordinator/prefix_shared_text_queue.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class PatientFormService;
class RecordingStateNotifier;
class SessionPhaseNotifier;
class TranslationNotifier;
class VoiceModeNotifier;

// The user's category keys in list order; none while the categories are not loaded.
using CategoryKeysSource = std::function<std::optional<QStringList>()>;

// Takes the backend texts the recording session hands on and works through them one at a time,
// at least `pacing` apart: drops malformed texts, duplicates within a session, texts for
// another patient and texts that arrived while no recording ran, and dispatches the rest into
// the form and the session state holders.
class WebSocketCoordinator : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kPacing{50};
  static constexpr int kHashLimit = 1000;
  static constexpr int kHashKeep = 500;

  struct Targets {
    RecordingStateNotifier& recording;
    PatientFormService& form;
    VoiceModeNotifier& voiceMode;
    SessionPhaseNotifier& sessionPhase;
    TranslationNotifier& translation;
    CategoryKeysSource categoryKeys;
  };

  WebSocketCoordinator(Clock& clock, Targets targets, std::chrono::milliseconds pacing = kPacing,
                       QObject* parent = nullptr);

  // Whether a recording ran is judged here, when the text arrives: texts the session handed on
  // before its completion are applied even when the pacing reaches them after it.
  void enqueue(const QString& message);
  // Shows a session error (already translated) as the form's error message.
  void handleError(const QString& errorText);
  QCoro::Task<> drainQueue();
  // Handles one text at once; `accepted` is false for a text that arrived while idle.
  void handleMessage(const QString& message, bool accepted = true);
  void handleMessage(const QString& message, bool accepted, quint64 session);

  int queuedCount() const { return static_cast<int>(queue_.size()); }
  bool isProcessing() const { return isProcessing_; }
  int rememberedHashCount() const { return static_cast<int>(hashOrder_.size()); }

private:
  struct Arrival {
    quint64 session = 0;
    bool accepted = false;
  };

  void forgetSeenTexts();
  bool isDuplicate(const QString& text);
  void dispatch(const Json& data, const QString& text);
  void onSessionPhase(const Json& data);
  void onVoiceMode(const Json& data);
  void onTranslationUpdate(const Json& data);
  void onTranslationState(const Json& data);
  void onCategory(const Json& data);
  void onTranscription(const Json& data);
  void onRecordingComplete();

  Clock& clock_;
  Targets targets_;
  const std::chrono::milliseconds pacing_;
  PrefixSharedTextQueue<Arrival> queue_;
  bool isProcessing_ = false;
  quint64 seenSession_ = 0;
  QSet<QByteArray> seenTexts_;  // digests of the full texts
  std::deque<QByteArray> hashOrder_;
  qint64 messageCounter_ = 0;
  std::optional<qint64> lastProcessedAtMs_;
};

}  // namespace tirva
