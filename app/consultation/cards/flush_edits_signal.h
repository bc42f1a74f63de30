#pragma once

#include <QObject>

namespace tirva {

// The run's one flush counter. Every documentation card watches it and commits the edit it
// still holds into the form whenever the value changes; the send flow raises it before it saves
// the form, so what the doctor typed last is sent. The value only grows.
class FlushEditsSignal final : public QObject {
  Q_OBJECT
  Q_PROPERTY(int value READ value NOTIFY valueChanged)

public:
  using QObject::QObject;

  int value() const { return value_; }
  // The current value plus one.
  void bump();

signals:
  void valueChanged(int value);

private:
  int value_ = 0;
};

}  // namespace tirva
