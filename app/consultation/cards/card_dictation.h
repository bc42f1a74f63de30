#pragma once

#include "app/recording/session_state/recording_state.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class CodeFieldState;
class ToastSink;

// What the dictation of one card reaches outside it.
struct CardDictationPorts {
  // The screen's patient id ("" while it has none).
  std::function<QString()> patientId;
  // The card's `text` input: what the field holds in the form.
  std::function<QString()> fieldText;
  std::function<const RecordingStateData&()> recordingState;
  // The session's per-field dictation; a start that fails throws.
  std::function<QCoro::Task<>(QString field, QString currentText, QString patientId)> start;
  std::function<QCoro::Task<>()> stop;
  std::function<QString(const QString& key)> translate;
};

// The card's side of correcting one field by voice: swiping the card past kStartShare of its
// width starts the dictation (once, however many updates follow), letting it spring back below
// kStopShare stops it; the recording state then tells processing and success, and the success
// is confirmed when the corrected text arrives or kAwaitCorrectedText later. The flags shown on
// the card live in the card's CodeFieldState.
class CardDictation : public QObject {
  Q_OBJECT
  Q_PROPERTY(double swipeProgress READ swipeProgress NOTIFY swipeProgressChanged)

public:
  static constexpr double kStartShare = 0.3;
  static constexpr double kStopShare = 0.1;
  static constexpr std::chrono::milliseconds kAwaitCorrectedText{3000};
  static constexpr int kErrorToastMs = 4000;

  CardDictation(QString categoryKey, CodeFieldState& indicators, Clock& clock, ToastSink& toasts,
                CardDictationPorts ports, QObject* parent = nullptr);

  double swipeProgress() const { return swipeProgress_; }
  // Every move of the card, also while it springs back.
  Q_INVOKABLE void onSwipeUpdate(double progress);
  // The recording state changed.
  void followRecordingState();

  // The message key for a failed start, by the codes its text carries.
  static QString startFailureKey(const QString& failure);

signals:
  void swipeProgressChanged();

private:
  using Self = StateGuard<CardDictation>;
  static QCoro::Task<> startDictation(Self self);
  static QCoro::Task<> stopDictation(Self self);
  void setSwipeProgress(double progress);
  void showError(const QString& messageKey);
  bool targets(const RecordingStateData& state) const;
  void rememberTextBefore();

  const QString key_;
  CodeFieldState& indicators_;
  Clock& clock_;
  ToastSink& toasts_;
  CardDictationPorts ports_;
  RecordingStateData previous_;
  double swipeProgress_ = 0;
  std::optional<QString> textBefore_;
  bool stopping_ = false;
};

}  // namespace tirva
