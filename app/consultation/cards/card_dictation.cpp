/*
 * Drives the voice correction of one form field from two inputs, the card's swipe position and the
 * session's recording state. onSwipeUpdate starts or stops a dictation through the ports;
 * followRecordingState compares the last two recording states and moves the indicators through
 * processing to success or back to rest. Both share the indicators and textBefore_, the field text
 * before the correction, by which the arrival of a corrected text is judged. followRecordingState
 * has to be called on every state change, as only it updates previous_.
 */
#include "app/consultation/cards/card_dictation.h"

#include "app/codes/code_field_state.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/toast_sink.h"

#include <QPointer>

#include <array>
#include <utility>

namespace tirva {

CardDictation::CardDictation(QString categoryKey, CodeFieldState& indicators, Clock& clock,
                             ToastSink& toasts, CardDictationPorts ports, QObject* parent)
    : QObject(parent),
      key_(std::move(categoryKey)),
      indicators_(indicators),
      clock_(clock),
      toasts_(toasts),
      ports_(std::move(ports)),
      previous_(ports_.recordingState()) {}

void CardDictation::onSwipeUpdate(double progress) {
  setSwipeProgress(progress);
  // A swipe to 0.31 starts a dictation and a return to 0.09 stops it. Between 0.1 and 0.3 nothing
  // changes, so small movements around one threshold do not switch it on and off.
  if (!indicators_.dictating() && progress > kStartShare && !indicators_.processing() &&
      ports_.recordingState().state != RecordingState::waitingForTranscript) {
    startDictation(this);
  } else if (indicators_.dictating() && progress < kStopShare) {
    stopDictation(this);
  }
}

QString CardDictation::startFailureKey(const QString& failure) {
  static const std::array<std::pair<const char*, const char*>, 4> kCodes{{
      {"FIELD_RECORDING_AUTH_FAILED", "error.fieldRecordingAuthFailed"},
      {"FIELD_RECORDING_NO_CONNECTION", "error.fieldRecordingNoConnection"},
      {"FIELD_RECORDING_CONNECTION_FAILED", "error.fieldRecordingFailed"},
      {"FIELD_RECORDING_TIMEOUT", "error.fieldRecordingTimeout"},
  }};
  for (const auto& [code, key] : kCodes) {
    // The code may stand anywhere in the text; the first row that matches decides.
    if (failure.contains(QLatin1String(code))) return QString::fromLatin1(key);
  }
  return QStringLiteral("error.fieldRecordingStartFailed");
}

// Static, with the guard passed by value, so that after an await the coroutine can test whether
// the card still exists before it touches a member.
QCoro::Task<> CardDictation::startDictation(Self self) {
  const QString patientId = self->ports_.patientId();
  if (patientId.isEmpty()) {
    self->showError(QStringLiteral("error.noPatientSelected"));
    co_return;
  }
  self->textBefore_ = self->ports_.fieldText().trimmed();
  // Set before the await: the swipe's further updates must not start a second dictation.
  self->indicators_.setDictating(true);
  try {
    co_await self->ports_.start(self->key_, self->ports_.fieldText(), patientId);
  } catch (...) {
    if (!self) co_return;
    self->indicators_.setDictating(false);
    self->indicators_.setProcessing(false);
    self->setSwipeProgress(0);
    const QString failure = describeError(std::current_exception());
    logWarning(QStringLiteral("[FIELD_RECORDING] Start failed for ") + self->key_ +
               QStringLiteral(" (") + errorTypeName(std::current_exception()) + u')');
    self->showError(startFailureKey(failure));
  }
}

QCoro::Task<> CardDictation::stopDictation(Self self) {
  // dictating() stays true until stop has returned, so without stopping_ each further swipe update
  // below kStopShare would call stop again.
  if (!self->indicators_.dictating() || self->stopping_) co_return;
  self->stopping_ = true;
  // Copied because the handler below may run after the card is gone, when key_ can no longer be
  // read.
  const QString key = self->key_;
  try {
    co_await self->ports_.stop();
  } catch (...) {
    logWarning(QStringLiteral("[FIELD_RECORDING] Stop failed for ") + key);
  }
  if (!self) co_return;
  self->stopping_ = false;
  self->indicators_.setDictating(false);
  self->setSwipeProgress(0);
}

void CardDictation::followRecordingState() {
  const RecordingStateData next = ports_.recordingState();
  const RecordingStateData previous = std::exchange(previous_, next);
  if (targets(previous)) {
    if (next.state == RecordingState::processing && targets(next)) {
      rememberTextBefore();
      indicators_.setProcessing(true);
      indicators_.setDictating(false);
    } else if (!targets(next) || next.state == RecordingState::idle) {
      indicators_.setProcessing(false);
      indicators_.setDictating(false);
      setSwipeProgress(0);
      // Reaching idle is not enough: the step must lead from processing to an idle state without a
      // target and with the success flag set. Going from recording straight to idle counts as no
      // success and takes the else branch.
      const bool succeeded = previous.state == RecordingState::processing &&
                             next.state == RecordingState::idle && !next.targetFieldName &&
                             next.fieldCorrectionSucceeded;
      if (succeeded) {
        rememberTextBefore();
        // rememberTextBefore has just made sure of a value, so the dereference holds; the exchange
        // empties it for the next dictation.
        const QString before = *std::exchange(textBefore_, std::nullopt);
        // The corrected text may have reached the form before the state became idle.
        if (ports_.fieldText().trimmed() != before) {
          indicators_.showCorrectionSuccess();
        } else {
          indicators_.awaitCorrection(before);
          clock_.singleShot(kAwaitCorrectedText, this, [this] {
            // The wait may have ended before the timer fires, and then nothing is shown here. A
            // wait still open becomes a success, which also covers a correction that left the text
            // as it was.
            if (indicators_.awaitingCorrection()) {
              indicators_.stopAwaitingCorrection();
              indicators_.showCorrectionSuccess();
            }
          });
        }
      } else {
        indicators_.stopAwaitingCorrection();
        textBefore_.reset();
      }
    }
  }
  // Stands outside the block above because a recording can begin from a state that did not target
  // this card.
  if (targets(next) && next.state == RecordingState::recording) {
    indicators_.setDictating(true);
    indicators_.setProcessing(false);
  }
}

void CardDictation::setSwipeProgress(double progress) {
  if (progress == swipeProgress_) return;
  swipeProgress_ = progress;
  emit swipeProgressChanged();
}

void CardDictation::showError(const QString& messageKey) {
  toasts_.showToast(QStringLiteral("error"),
                    ports_.translate(QStringLiteral("error.fieldRecordingTitle")),
                    ports_.translate(messageKey), kErrorToastMs);
}

bool CardDictation::targets(const RecordingStateData& state) const {
  return state.targetFieldName == key_;
}

void CardDictation::rememberTextBefore() {
  // Keeps a text taken at the start, since by the later calls the form may already hold the
  // corrected one.
  if (!textBefore_) textBefore_ = ports_.fieldText().trimmed();
}

}  // namespace tirva
