/*
 * Plays a PCM file from the assets folder as a timed series of chunks handed to callbacks. One
 * coroutine loads the whole file, then alternates between delivering a chunk and sleeping until
 * the next is due. The playing flag and the playback number are static, so all instances share
 * them: stop() only lowers the flag, and the coroutine notices when it next checks. The number
 * tells a playback whether a newer one has taken over, so an old one winding down can't clear the
 * flag of its successor.
 */
#include "app/recording/audio/test_audio.h"

#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tirva {

TestAudio::TestAudio(Clock& clock, QString assetFolder, QObject* parent)
    : QObject(parent), clock_(clock), assetFolder_(std::move(assetFolder)) {}

QString TestAudio::defaultAssetFolder() {
  const QString besideExecutable =
      QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
  // Looks for the sample file itself, so an assets folder without it still falls through to the
  // source tree.
  if (QFileInfo::exists(besideExecutable + QLatin1Char('/') + kFileName)) return besideExecutable;
  return QStringLiteral(TIRVA_SOURCE_ASSET_DIR);
}

// Nothing is awaited here, so the file is read on the caller's thread before the task is returned.
// A TirvaError is rethrown as a StorageError naming the file; other exceptions pass unchanged.
QCoro::Task<QByteArray> TestAudio::loadFromAssets(QString name) {
  logInfo(QStringLiteral("[TestAudio] Attempting to load from assets: assets/") + name);
  try {
    QByteArray data = readPcmFile(assetFolder_ + QLatin1Char('/') + name);
    logInfo(QStringLiteral("[TestAudio] Successfully loaded from assets"));
    co_return data;
  } catch (const TirvaError& error) {
    throw StorageError(
        QStringLiteral("Failed to load audio file %1: %2").arg(name, error.message()));
  }
}

void TestAudio::stop() {
  if (!streaming_) return;
  logInfo(QStringLiteral("[TestAudio] Stopping stream"));
  streaming_ = false;
}

// Clears the flag only for the latest playback. If 3 was stopped and 4 has begun, finish(3) finds
// playback_ at 4 and leaves streaming_ true.
void TestAudio::finish(quint64 playback) {
  if (playback_ == playback) streaming_ = false;
}

QCoro::Task<> TestAudio::streamPcmFile(std::function<void(const QByteArray&)> onChunk,
                                       std::function<void()> onComplete,
                                       std::function<void(const QString&)> onError) {
  if (streaming_) {
    logInfo(QStringLiteral("[TestAudio] Already streaming, ignoring request"));
    co_return;
  }
  streaming_ = true;
  const quint64 playback = ++playback_;
  // Reads static state only, so it still works after the object is gone.
  const auto current = [playback] { return streaming_ && playback_ == playback; };
  QPointer<TestAudio> self(this);
  // Taken as a local because onChunk may destroy this object, and the clock is read again right
  // after it.
  Clock& clock = clock_;
  try {
    logInfo(QStringLiteral("[TestAudio] Loading PCM file: ") + kFileName);
    const QByteArray data = co_await loadFromAssets(kFileName);
    logInfo(QStringLiteral("[TestAudio] Loaded %1 bytes").arg(data.size()));
    // 16,000 samples of 2 bytes make 32,000 bytes a second.
    logInfo(QStringLiteral("[TestAudio] Duration: %1s").arg(data.size() / 32000.0, 0, 'f', 1));
    // Rounds up so that a short tail gets its own chunk: 2,500 bytes give 3 chunks, the last of
    // 452 bytes. An empty file gives 0, which skips the loop and completes at once.
    const qsizetype total = (data.size() + kChunkBytes - 1) / kChunkBytes;
    // Fewer than ten chunks: every chunk reports its progress.
    const qsizetype progressEvery = std::max<qsizetype>(1, total / 10);
    // Each chunk is due at its own place after the first, on the clock: a late tick shortens
    // the next wait instead of delaying every chunk after it.
    const qint64 startMs = clock.elapsedMs();
    for (qsizetype number = 1; number <= total; ++number) {
      // Checked before each chunk, since the object may have been destroyed, stopped or superseded
      // during the wait.
      if (!self || !current()) {
        logInfo(QStringLiteral("[TestAudio] Streaming cancelled"));
        finish(playback);
        co_return;
      }
      onChunk(data.mid((number - 1) * kChunkBytes, kChunkBytes));
      if (number % progressEvery == 0) {
        logDebug(QStringLiteral("[TestAudio] Progress: %1%")
                     .arg(std::lround(100.0 * static_cast<double>(number) / total)));
      }
      if (number < total) {
        // Chunk number + 1 is due number * 50 ms after the start. If chunk 3 goes out at 120 ms
        // instead of 100, the next is still due at 150, so the wait shrinks to 30 ms. A due time
        // already past gives a wait of 0.
        const qint64 dueMs = startMs + number * kChunkInterval.count();
        co_await clock.sleep(
            std::chrono::milliseconds(std::max<qint64>(0, dueMs - clock.elapsedMs())));
      }
    }
    // A stop() during the last chunk's callback ends the playback without onComplete. The flag is
    // cleared before the callback so that onComplete can start the next playback without it being
    // ignored.
    if (current()) {
      logInfo(QStringLiteral("[TestAudio] Streaming completed successfully"));
      finish(playback);
      onComplete();
    }
  } catch (...) {
    const QString text =
        QStringLiteral("Failed to stream test audio: ") + describeError(std::current_exception());
    logWarning(QStringLiteral("[TestAudio] Error: ") + text);
    finish(playback);
    onError(text);
  }
  // A playback started from onComplete or onError may own the flag by now; the number check leaves
  // it alone.
  finish(playback);
}

}  // namespace tirva
