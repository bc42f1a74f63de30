#include "bench/startup/startup_probe.h"

#include "bench/resident_memory.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <malloc.h>

namespace tirva::bench {

namespace {

using namespace std::chrono_literals;

// Long enough for what a start defers past its first frames to have run.
constexpr auto kSettle = 2s;
constexpr auto kBound = 30s;
// Half faded in counts as seen: a page entering with a fade starts near transparent.
constexpr qreal kSeenOpacity = 0.5;

void report(const QByteArray& what) {
  std::printf("%s %s\n", kProbePrefix, what.constData());
  std::fflush(stdout);
}

bool isTextInput(const QQuickItem* item) {
  return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// Whether a text input a person can see is at or below `item`: visible, with a size, wholly
// inside the window and at least half opaque through its ancestors.
bool showsInput(const QQuickItem* item, qreal opacity, const QRectF& windowArea) {
  opacity *= item->opacity();
  if (!item->isVisible() || opacity < kSeenOpacity) return false;
  if (isTextInput(item) && item->width() > 0 && item->height() > 0 &&
      windowArea.contains(item->mapRectToScene(item->boundingRect())))
    return true;
  for (const QQuickItem* child : item->childItems()) {
    if (showsInput(child, opacity, windowArea)) return true;
  }
  return false;
}

void reportMemory() {
  const struct mallinfo2 heap = mallinfo2();
  report(QByteArray("memory ") + QByteArray::number(residentSetBytes()) + ' ' +
         QByteArray::number(static_cast<qint64>(heap.uordblks)) + ' ' +
         QByteArray::number(static_cast<qint64>(heap.hblkhd)));
}

class StartupProbe : public QObject {
public:
  StartupProbe() {
    qApp->installEventFilter(this);
    QTimer::singleShot(kBound, this, [this] {
      if (!inputShown_) QCoreApplication::exit(3);
    });
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* window = qobject_cast<QQuickWindow*>(watched)) watch(window);
    }
    return false;
  }

private:
  void watch(QQuickWindow* window) {
    qApp->removeEventFilter(this);
    // Direct, on the thread that draws: the items are read while the UI thread waits for the
    // synchronisation (on a render thread too), and the frame is timed at its own swap.
    connect(
        window, &QQuickWindow::afterSynchronizing, this,
        [this, window] {
          if (!inputInFrame_)
            inputInFrame_ =
                showsInput(window->contentItem(), 1, QRectF(QPointF(), QSizeF(window->size())));
        },
        Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this, [this] { frameSwapped(); },
        Qt::DirectConnection);
  }

  void frameSwapped() {
    const qint64 now = monotonicNanoseconds();
    if (!firstFrameSeen_) {
      firstFrameSeen_ = true;
      report("first-frame " + QByteArray::number(now));
    }
    if (!inputInFrame_ || inputShown_) return;
    inputShown_ = true;
    report("input-shown " + QByteArray::number(now));
    QMetaObject::invokeMethod(this, [this] {
      QTimer::singleShot(kSettle, this, [] {
        reportMemory();
        QCoreApplication::exit(0);
      });
    });
  }

  std::atomic<bool> firstFrameSeen_ = false;
  std::atomic<bool> inputInFrame_ = false;
  std::atomic<bool> inputShown_ = false;
};

void startProbe() {
  // Parented to the application object: it goes with it.
  (new StartupProbe)->setParent(qApp);
}

}  // namespace

qint64 monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void installStartupProbe() {
  qAddPreRoutine(startProbe);
}

}  // namespace tirva::bench
