#pragma once

#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// Whether the no-audio warning (cue and dialog) is on for this device. On until the stored
// choice "no_audio_warning_enabled" has been read, and on when none is stored or the read fails.
class NoAudioWarning : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
  static inline const QString kPreferenceKey = QStringLiteral("no_audio_warning_enabled");

  // Reads the stored choice at once.
  explicit NoAudioWarning(PreferencesStore& preferences, QObject* parent = nullptr);

  bool enabled() const { return enabled_; }
  // The settings page's switch; storing the choice is the page's part.
  void setEnabled(bool enabled);

signals:
  void enabledChanged();

private:
  using Self = StateGuard<NoAudioWarning>;
  static QCoro::Task<> load(Self self, PreferencesStore& preferences);

  bool enabled_ = true;
};

}  // namespace tirva
