#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace tirva {

class Clock;
class ClockTimer;

// The message bar at the bottom of a screen: one text at a time, for its duration on the
// clock; a new message replaces the shown one. Its kind is "info", "success", "warning" (a
// refused action or a missing precondition) or "error".
class MessageBarState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(bool isError READ isError NOTIFY changed)
  Q_PROPERTY(QString kind READ kind NOTIFY changed)

public:
  explicit MessageBarState(Clock& clock, QObject* parent = nullptr);
  ~MessageBarState() override;

  void show(const QString& text, bool isError, std::chrono::milliseconds duration);
  void show(const QString& text, const QString& kind, std::chrono::milliseconds duration);
  // Takes the shown message away at once.
  void clear();
  const QString& text() const { return text_; }
  bool isError() const { return kind_ == QLatin1String("error"); }
  const QString& kind() const { return kind_; }

signals:
  void changed();

private:
  std::unique_ptr<ClockTimer> timer_;
  QString text_;
  QString kind_;
};

}  // namespace tirva
