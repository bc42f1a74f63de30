#pragma once

#include "app/platform/audio/audio_capture.h"
#include "app/ui/screen_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The consultation screen's microphones and the doctor's choice among them. The list is read
// once per opening; the choice is the preference "selected_mic_id" (absent: the system
// default), which also the recording session reads when no device is passed to it.
class MicrophoneChoice : public QObject {
  Q_OBJECT
  // Each device as {"id", "label"}; told apart from the choice, so that the menu keeps its
  // entries when only the choice changes.
  Q_PROPERTY(QVariantList microphones READ microphonesForQml NOTIFY listChanged)
  Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
  Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY changed)

public:
  static inline const QString kSelectedMicKey = QStringLiteral("selected_mic_id");
  // The menu's value for the system default.
  static inline const QString kSystemDefault = QStringLiteral("system_default_microphone");

  MicrophoneChoice(AudioCaptureBackend& capture, PreferencesStore& preferences,
                   QObject* parent = nullptr);

  const QList<AudioInputDevice>& microphones() const { return microphones_; }
  // None: the system default (also when the stored device is not present).
  const std::optional<AudioInputDevice>& selected() const { return selected_; }
  QString selectedId() const { return selected_ ? selected_->id : QString(); }
  QString selectedLabel() const { return selected_ ? selected_->label : QString(); }

  // Lists the devices and finds the stored one. A failure is logged and changes nothing.
  using Self = StateGuard<MicrophoneChoice>;
  static QCoro::Task<> loadMicrophones(Self self);
  // The microphone menu's choice: kSystemDefault, or a device as {"id", "label"}; any other
  // value does nothing.
  Q_INVOKABLE void onMicrophoneMenuSelected(const QVariant& value);
  // The menu is built anew: logs the devices it lists.
  Q_INVOKABLE void logMenu() const;

signals:
  void listChanged();
  void changed();

private:
  QVariantList microphonesForQml() const;

  AudioCaptureBackend& capture_;
  PreferencesStore& preferences_;
  QList<AudioInputDevice> microphones_;
  std::optional<AudioInputDevice> selected_;
};

}  // namespace tirva
