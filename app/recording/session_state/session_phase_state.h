#pragma once

#include "app/core/value_record.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace tirva {

enum class SessionPhase { normal, endingSoon };

// "SessionPhase.endingSoon"; the bare name ("endingSoon") for log lines.
QString sessionPhaseText(SessionPhase phase);
QString sessionPhaseName(SessionPhase phase);

// Whether the backend thinks the consultation is ending, and whether the doctor dismissed the
// coach card and the wrap-up toast shown for it.
struct SessionPhaseState {
  SessionPhase phase = SessionPhase::normal;
  std::optional<QString> source;
  std::optional<qint64> elapsedSeconds;
  bool wrapUpToastDismissed = false;
  bool coachCardDismissed = false;

  auto fields() const {
    return std::tuple(field(u"phase", phase, sessionPhaseText), field(u"source", source),
                      field(u"elapsedSeconds", elapsedSeconds),
                      field(u"wrapUpToastDismissed", wrapUpToastDismissed),
                      field(u"coachCardDismissed", coachCardDismissed));
  }
  friend size_t qHash(const SessionPhaseState& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"SessionPhaseState", *this); }
  bool operator==(const SessionPhaseState&) const = default;
};

// The observable session phase; publishes nothing when a new value equals the current one.
class SessionPhaseNotifier : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool endingSoon READ endingSoon NOTIFY stateChanged)
  Q_PROPERTY(bool coachCardDismissed READ coachCardDismissed NOTIFY stateChanged)
  Q_PROPERTY(bool wrapUpToastDismissed READ wrapUpToastDismissed NOTIFY stateChanged)

public:
  using QObject::QObject;

  const SessionPhaseState& state() const { return state_; }
  bool endingSoon() const { return state_.phase == SessionPhase::endingSoon; }
  bool coachCardDismissed() const { return state_.coachCardDismissed; }
  bool wrapUpToastDismissed() const { return state_.wrapUpToastDismissed; }

  // Keeps both dismissed flags.
  void setPhase(std::optional<qint64> elapsedSeconds, SessionPhase phase,
                std::optional<QString> source);
  // Back to the initial value, dismissed flags included.
  void reset();
  void dismissCoachCard();
  void dismissWrapUpToast();

signals:
  void stateChanged();

private:
  void dismiss(bool SessionPhaseState::*flag, const QString& logText);
  void replace(const SessionPhaseState& next);

  SessionPhaseState state_;
};

}  // namespace tirva
