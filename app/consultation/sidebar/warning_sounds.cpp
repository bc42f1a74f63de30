/*
 * Plays the two warning sounds on a worker pool and logs the outcome back on the UI thread. Both
 * sounds take the same path: a play function runs on the worker, and its result is queued to the
 * application object, where a report function logs it. The file of the cue is looked for before
 * anything is queued.
 */
#include "app/consultation/sidebar/warning_sounds.h"

#include "app/platform/base/log.h"
#include "app/platform/desktop/desktop.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <functional>

namespace tirva {

namespace {

void logCueFailure(const QString& reason) {
  logWarning(QStringLiteral("[SoftCuePlayer] failed to play ") + WarningSounds::kCueAsset +
             QStringLiteral(": ") + reason);
}

// Runs `play` on `worker` and hands its outcome to `report` on the UI thread.
void playOn(QThreadPool& worker, std::function<bool()> play, std::function<void(bool)> report) {
  // The functions are moved into the task, because the caller returns before it runs. A report may
  // run after the WarningSounds object is gone, so it must not capture that object.
  worker.start([play = std::move(play), report = std::move(report)] {
    const bool played = play();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [report, played] { report(played); }, Qt::QueuedConnection);
  });
}

}  // namespace

WarningSounds::WarningSounds(Desktop& desktop, QString cuePath)
    : desktop_(desktop), cuePath_(std::move(cuePath)) {
  // With one thread, sounds requested close together are started one after the other, in order.
  worker_.setMaxThreadCount(1);
}

WarningSounds::~WarningSounds() {
  // Queued tasks use the desktop by reference, so the desktop must outlive this object.
  worker_.waitForDone();
}

void WarningSounds::beep() {
  // A local reference lets the task capture the desktop instead of this object.
  Desktop& desktop = desktop_;
  playOn(
      worker_, [&desktop] { return desktop.beep(kBeepFrequency, kBeepDurationMs); },
      [](bool played) {
        if (played) {
          logInfo(QStringLiteral("[AUDIO_QUALITY] Played warning beep"));
        } else {
          logWarning(
              QStringLiteral("[AUDIO_QUALITY] Failed to play beep: the tone could not be played"));
        }
      });
}

void WarningSounds::playCue() {
  if (!QFileInfo(cuePath_).isFile()) {
    logCueFailure(QStringLiteral("the file is missing"));
    return;
  }
  Desktop& desktop = desktop_;
  playOn(
      worker_, [&desktop, path = cuePath_] { return desktop.playFile(path); },
      [](bool played) {
        if (!played) logCueFailure(QStringLiteral("the sound could not be played"));
      });
}

QString noAudioCuePath() {
  const QString besideExecutable =
      QCoreApplication::applicationDirPath() + u'/' + WarningSounds::kCueAsset;
  // The fallback path is fixed at build time and not checked here; if it is missing, playCue()
  // logs that.
  if (QFileInfo::exists(besideExecutable)) return besideExecutable;
  return QStringLiteral(TIRVA_SOURCE_ASSET_DIR "/sounds/no_audio_cue.wav");
}

}  // namespace tirva
