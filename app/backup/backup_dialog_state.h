#pragma once

#include "app/ui/dialog_outcome.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace tirva {

// The state of one of the configuration dialogs (backup choice, proposal, preset picker): open
// until it closes with its result, busy while an action runs, and an error line. Its coroutines
// take a `StateGuard`, which is false once the dialog closed.
class BackupDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
  using QObject::QObject;

  bool isOpen() const { return outcome_.isOpen(); }
  // The guard's question: a dialog is shown until it closed with its result.
  bool isShown() const { return isOpen(); }
  bool busy() const { return busy_; }
  // A translation key or a fixed text of the dialog; empty when there is no error.
  const QString& errorText() const { return errorText_; }

  // The view went away without a result (closed by the window, Escape).
  Q_INVOKABLE void abandon() { close({}); }
  // The same for the window's dialog host, which closes a dialog it cannot show.
  Q_INVOKABLE void dismiss() { abandon(); }

  // The result the dialog closes with; none when abandoned or gone. Eager: it holds the outcome
  // from its call on, so it outlives the state, which its dialog owns.
  QCoro::Task<std::optional<QVariant>> result() { return outcome_.result(); }

signals:
  void busyChanged();
  void errorTextChanged();
  // Once, with the dialog's result (none when abandoned).
  void closed(const QVariant& result);

protected:
  void close(const QVariant& result);
  void setBusy(bool busy);
  void setErrorText(const QString& text);

private:
  DialogOutcome<QVariant> outcome_;
  bool busy_ = false;
  QString errorText_;
};

}  // namespace tirva
