#pragma once

#include "app/platform/desktop/native_desktop.h"
#include "app/platform/desktop/simulated_native_desktop.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tirva::test {

// The desktop's sounds as a test hears them: what played, and whether on the UI thread.
class RecordedSounds final : public NativeSounds {
public:
  struct Sound {
    QString what;  // "beep 800 Hz 300 ms" or "file <path>"
    bool onUiThread = false;
  };

  bool beep(unsigned frequency, unsigned durationMs) override {
    record(QStringLiteral("beep %1 Hz %2 ms").arg(frequency).arg(durationMs));
    return !fails;
  }
  bool playFile(const std::u16string& path) override {
    record(QStringLiteral("file ") + QString::fromStdU16String(path));
    return !fails;
  }
  std::vector<Sound> sounds() const {
    std::lock_guard lock(mutex_);
    return sounds_;
  }

  std::atomic<bool> fails = false;

private:
  void record(QString what) {
    const bool onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::lock_guard lock(mutex_);
    sounds_.push_back({std::move(what), onUiThread});
  }

  mutable std::mutex mutex_;
  std::vector<Sound> sounds_;
};

// The simulated desktop with its sounds recorded by `sounds` (which the desktop then owns).
inline NativeDesktop desktopWithRecordedSounds(desktop_sim::Desktop& simulation,
                                               RecordedSounds*& sounds) {
  NativeDesktop native = createSimulatedNativeDesktop(simulation);
  auto recorded = std::make_unique<RecordedSounds>();
  sounds = recorded.get();
  native.sounds = std::move(recorded);
  return native;
}

}  // namespace tirva::test
