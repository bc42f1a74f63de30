#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// Whether this computer warns when a recording receives no sound: one flag for the run, true
// until the stored "no_audio_warning_enabled" has been read. Setting it tells every watcher at
// once; storing it is the setter's business (`store`).
class NoAudioWarning : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
  static inline const QString kPreferenceKey = QStringLiteral("no_audio_warning_enabled");

  // Starts reading the stored value at once.
  explicit NoAudioWarning(PreferencesStore& preferences, QObject* parent = nullptr);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Sets the flag, then writes it; a failed write is logged and the flag stays set.
  QCoro::Task<> store(bool enabled);

signals:
  void enabledChanged();

private:
  QCoro::Task<> load();

  PreferencesStore& preferences_;
  bool enabled_ = true;
  // A value set before the stored one arrived wins over it.
  bool setByUser_ = false;
};

}  // namespace tirva
