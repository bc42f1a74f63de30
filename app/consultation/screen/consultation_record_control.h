#pragma once

#include "app/consultation/screen/consultation_screen_rule.h"
#include "app/consultation/screen/record_button.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

class AudioWarnings;
class ConversationUiNotifier;
class MessageBarState;
class MicrophoneChoice;
class RecordPressHold;
struct ConsultationServices;

// The consultation screen's record button and the automatic start after an import: what a
// press does, the button's look, and the start with the screen's callbacks, microphone and
// documentation styles. The session's texts, errors and completion reach the run's holders only
// while the screen acts on the session.
class ConsultationRecordControl final : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kAutoRecordDelay{500};
  static constexpr std::chrono::milliseconds kAutoRecordRetryDelay{1000};
  static constexpr std::chrono::milliseconds kMessageDuration{4000};

  struct Screen {
    ConversationUiNotifier& ui;
    MicrophoneChoice& microphones;
    AudioWarnings& audioWarnings;
    MessageBarState& messages;
    ConsultationScreenRule rule;
    // Opened by the doctor's own hotkey: the screen may start recording by itself.
    bool fromHotkey = false;
    // Opened by an import that named the patient's identifier.
    bool openedByImport = false;
  };

  ConsultationRecordControl(ConsultationServices& services, Screen screen, QObject* parent);

  bool isShown() const { return screen_.rule.isShown(); }
  bool actsOnSession() const { return screen_.rule.actsOnSession(); }

  QString labelKey() const;
  QString color() const;
  QString icon() const;
  // Also false for a moment after what a press does changed, and while a stop the button
  // started runs and that moment after it (RecordPressHold).
  bool enabled() const;
  // A press now stops the session (else it starts a recording).
  bool pressStops() const;
  bool showsElapsed() const;
  QString elapsedText() const;
  // The session records the consultation (no field dictation).
  bool mainRecording() const;

  // A press while the button offered to stop (`stopShown`) or to start: it does that or
  // nothing. Refused while the button is held after a change.
  void toggle(bool stopShown);
  // Starts a recording while the session is idle, stops it otherwise, and does nothing when the
  // session no longer matches `press`.
  QCoro::Task<> startOrStop(RecordPress press);
  QCoro::Task<> start();
  // Once kAutoRecordDelay after its call, and when the patient was not ready, once more
  // kAutoRecordRetryDelay later.
  QCoro::Task<> tryAutoRecord(bool isRetry = false);

signals:
  // What the button shows changed.
  void changed();

private:
  using Self = StateGuard<ConsultationRecordControl>;
  RecordButtonLook look() const;
  void handleRecordingError(const QString& text);
  void scheduleAutoRecordRetry();
  void showMessage(const QString& kind, const QString& text);

  ConsultationServices& services_;
  Screen screen_;
  RecordPressHold* pressHold_;
  bool autoRecordRetryScheduled_ = false;
};

}  // namespace tirva
