#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace tirva {

class Clock;
class ClockTimer;

// The message bar at the bottom of a screen: one text at a time, for its duration on the
// clock; a new message replaces the shown one. Its kind is "info", "success", "warning" (a
// refused action or a missing precondition), "error", "primary" (a plain confirmation in the
// theme's primary colour) or "code" (a code the user passes on, such as a report's password: the
// text labels it, the code stands under it). A message may offer one action (a
// button on the bar); pressing it hides the bar and runs the action.
class MessageBarState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(bool isError READ isError NOTIFY changed)
  Q_PROPERTY(QString kind READ kind NOTIFY changed)
  Q_PROPERTY(QString actionText READ actionText NOTIFY changed)
  // The code of a "code" message; empty for every other kind.
  Q_PROPERTY(QString code READ code NOTIFY changed)

public:
  explicit MessageBarState(Clock& clock, QObject* parent = nullptr);
  ~MessageBarState() override;

  struct Action {
    QString text;
    std::function<void()> run;
  };

  void show(const QString& text, bool isError, std::chrono::milliseconds duration,
            Action action = {});
  void show(const QString& text, const QString& kind, std::chrono::milliseconds duration,
            Action action = {});
  void showCode(const QString& label, const QString& code, std::chrono::milliseconds duration,
                Action action = {});
  // Takes the shown message away at once.
  void clear();
  const QString& text() const { return text_; }
  bool isError() const { return kind_ == QLatin1String("error"); }
  const QString& kind() const { return kind_; }
  const QString& actionText() const { return action_.text; }
  const QString& code() const { return code_; }
  Q_INVOKABLE void triggerAction();

signals:
  void changed();

private:
  void present(const QString& text, const QString& kind, const QString& code,
               std::chrono::milliseconds duration, Action action);

  std::unique_ptr<ClockTimer> timer_;
  Action action_;
  QString text_;
  QString kind_;
  QString code_;
};

}  // namespace tirva
