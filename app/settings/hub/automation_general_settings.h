#pragma once

#include "app/recording/audio/test_audio.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class PreferencesStore;
class ToastSink;

// One built-in sample the recording can stream instead of the microphone (16 kHz mono 16-bit
// PCM without header, in the asset folder).
struct TestAudioSample {
  QString fileName;
  QString label;
  QString description;
  bool hidden = false;
};

inline const QString kDefaultTestAudio = QStringLiteral("test_audio.pcm");

// The samples that can be chosen, in table order.
std::vector<TestAudioSample> testAudioSamples();

// "filename", "sizeBytes", "sizeKB", "durationSeconds", "chunkCount" of a sample of `byteCount`
// bytes (1,024-byte chunks, 32,000 bytes a second).
QVariantMap testAudioInfo(const QString& fileName, qint64 byteCount);

// The device-wide switches of the automation hub: test audio and its sample, the microphone's
// automatic gain, clearing the coordinate cache before each automation run. Each switch writes
// its preference at once and confirms with a toast; a failed write leaves the switch as it was.
class AutomationGeneralSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool useTestAudio READ useTestAudio NOTIFY changed)
  Q_PROPERTY(bool audioAutoGain READ audioAutoGain NOTIFY changed)
  Q_PROPERTY(QString selectedTestAudio READ selectedTestAudio NOTIFY changed)
  Q_PROPERTY(bool clearCacheBeforeExecution READ clearCacheBeforeExecution NOTIFY changed)
  // {"fileName", "label", "description"} per visible sample.
  Q_PROPERTY(QVariantList samples READ samples CONSTANT)
  // The information of the selected sample, shown when there is nothing to choose from; empty
  // while loading or when it could not be loaded.
  Q_PROPERTY(QVariantMap audioInfo READ audioInfo NOTIFY audioInfoChanged)

public:
  struct Services {
    PreferencesStore& preferences;
    ToastSink& toasts;
    Clock& clock;
    // Where the samples lie (TestAudio::defaultAssetFolder() in the application).
    QString assetFolder;
    // Whether the hub is still shown.
    std::function<bool()> isShown;
    std::function<QString(const QString& key)> translate;
  };

  explicit AutomationGeneralSettings(Services services, QObject* parent = nullptr);

  bool useTestAudio() const { return useTestAudio_; }
  bool audioAutoGain() const { return audioAutoGain_; }
  const QString& selectedTestAudio() const { return selectedTestAudio_; }
  bool clearCacheBeforeExecution() const { return clearCacheBeforeExecution_; }
  QVariantList samples() const;
  const QVariantMap& audioInfo() const { return audioInfo_; }
  // While the hub is shown; the guard of this part's coroutines asks it.
  bool isShown() const { return services_.isShown(); }

  using Self = StateGuard<AutomationGeneralSettings>;
  // When the hub opens; a stored sample that cannot be chosen is replaced by the default.
  static QCoro::Task<> loadSelectedTestAudio(Self self);
  // The sample's information, or "filename" and "error" when it cannot be read.
  QCoro::Task<QVariantMap> loadTestAudioInfo(QString fileName);

  Q_INVOKABLE void setUseTestAudio(bool on);
  Q_INVOKABLE void setAudioAutoGain(bool on);
  Q_INVOKABLE void setClearCacheBeforeExecution(bool on);
  Q_INVOKABLE void selectTestAudio(const QString& fileName);

signals:
  void changed();
  void audioInfoChanged();

private:
  struct Switch;
  static QCoro::Task<> writeSwitch(Self self, const Switch& which, bool on);
  static QCoro::Task<> writeSelection(Self self, QString fileName);
  static QCoro::Task<> showSelectedInfo(Self self);
  void toast(const QString& text);

  Services services_;
  TestAudio testAudio_;
  bool useTestAudio_ = false;
  bool audioAutoGain_ = false;
  QString selectedTestAudio_ = kDefaultTestAudio;
  bool clearCacheBeforeExecution_ = true;
  QVariantMap audioInfo_;
};

}  // namespace tirva
