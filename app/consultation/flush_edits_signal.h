#pragma once

#include <QObject>

namespace tirva {

// The send step's call to every documentation card to push an edit that is still open to the
// form before the form is saved: a counter that only ever rises by one.
class FlushEditsSignal : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  int value() const { return value_; }
  void raise() {
    ++value_;
    emit raised();
  }

signals:
  void raised();

private:
  int value_ = 0;
};

}  // namespace tirva
