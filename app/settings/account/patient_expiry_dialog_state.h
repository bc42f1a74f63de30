#pragma once

#include "app/ui/screen_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class SettingsServices;

// The dialog that sets how many minutes after a send a patient is deleted
// ("post_send_expiration_minutes"). It reads the stored value first; until then there is no
// field and nothing to save. A failed save keeps the dialog open and says so.
class PatientExpiryDialogState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  // The explanation under the field, for the minutes the text stands for.
  Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)

public:
  explicit PatientExpiryDialogState(SettingsServices& services);

  bool loading() const { return loading_; }
  const QString& text() const { return text_; }
  void setText(const QString& text);
  QString explanation() const;
  bool saving() const { return saving_; }
  bool saveFailed() const { return saveFailed_; }

  Q_INVOKABLE void save();

signals:
  void changed();
  // The value is stored: the dialog closes.
  void saved();

private:
  using Self = StateGuard<PatientExpiryDialogState>;
  static QCoro::Task<> loadMinutes(Self self);
  static QCoro::Task<> store(Self self, qint64 minutes);

  SettingsServices& services_;
  bool loading_ = true;
  QString text_;
  qint64 minutes_;
  bool saving_ = false;
  bool saveFailed_ = false;
};

}  // namespace tirva
