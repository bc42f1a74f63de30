#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace tirva {

class Clock;
class ClockTimer;

// The message bar at the bottom of a screen: one text at a time, for its duration on the
// clock; a new message replaces the shown one.
class MessageBarState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(bool isError READ isError NOTIFY changed)

public:
  explicit MessageBarState(Clock& clock, QObject* parent = nullptr);
  ~MessageBarState() override;

  void show(const QString& text, bool isError, std::chrono::milliseconds duration);
  const QString& text() const { return text_; }
  bool isError() const { return isError_; }

signals:
  void changed();

private:
  std::unique_ptr<ClockTimer> timer_;
  QString text_;
  bool isError_ = false;
};

}  // namespace tirva
