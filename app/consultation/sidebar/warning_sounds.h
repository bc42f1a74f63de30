#pragma once

#include <QString>
#include <QThreadPool>

namespace tirva {

class Desktop;

// The consultation screen's two sounds: the audio-quality beep and the soft no-audio cue. Both
// play on a worker thread of their own, so a tone that lasts never holds the UI thread; how a
// sound went is logged on the UI thread.
class WarningSounds {
public:
  static constexpr unsigned kBeepFrequency = 800;
  static constexpr unsigned kBeepDurationMs = 300;
  static inline const QString kCueAsset = QStringLiteral("assets/sounds/no_audio_cue.wav");

  // `cuePath` is where the cue's WAV file is (noAudioCuePath in the application).
  WarningSounds(Desktop& desktop, QString cuePath);
  // Waits for a sound still starting on the worker; the beep ends after its duration.
  ~WarningSounds();

  void beep();
  void playCue();

private:
  Desktop& desktop_;
  const QString cuePath_;
  QThreadPool worker_;
};

// The cue file beside the executable, else the source tree's.
QString noAudioCuePath();

}  // namespace tirva
