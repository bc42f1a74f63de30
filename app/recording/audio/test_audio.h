#pragma once

#include "app/platform/base/clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

// Plays the recorded sample consultation "test_audio.pcm" (PCM16 mono 16 kHz) in place of the
// microphone: 1,024-byte chunks every 50 ms. At most one file plays at a time in the process.
class TestAudio : public QObject {
  Q_OBJECT
public:
  static inline const QString kFileName = QStringLiteral("test_audio.pcm");
  static constexpr int kChunkBytes = 1024;
  static constexpr std::chrono::milliseconds kChunkInterval{50};

  // `assetFolder` holds the application's assets (defaultAssetFolder() in the application).
  TestAudio(Clock& clock, QString assetFolder, QObject* parent = nullptr);

  // The "assets" folder beside the executable, else the source tree's (development runs).
  static QString defaultAssetFolder();

  // Plays the file to its end (onComplete), until stop() (silently) or a failure (onError with
  // "Failed to stream test audio: ..."). A request while one plays is ignored; one that comes
  // while a stopped playback winds down replaces it.
  QCoro::Task<> streamPcmFile(std::function<void(const QByteArray&)> onChunk,
                              std::function<void()> onComplete,
                              std::function<void(const QString&)> onError);
  // Ends a playing stream at its next chunk.
  static void stop();
  static bool isStreaming() { return streaming_; }
  // The bytes of the asset `name`; throws StorageError("Failed to load audio file ...").
  QCoro::Task<QByteArray> loadFromAssets(QString name);

private:
  static void finish(quint64 playback);

  Clock& clock_;
  const QString assetFolder_;
  static inline bool streaming_ = false;
  // Each playback's number; a winding-down playback sees a newer one and ends.
  static inline quint64 playback_ = 0;
};

}  // namespace tirva
