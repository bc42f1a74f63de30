#include "bench/startup/startup_probe.h"

#include "bench/resident_memory.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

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
    // Direct: the moment of the swap itself; on the offscreen platform the frames are drawn
    // on the UI thread, so the items are read where they live.
    connect(
        window, &QQuickWindow::frameSwapped, this, [this, window] { frameSwapped(window); },
        Qt::DirectConnection);
  }

  void frameSwapped(QQuickWindow* window) {
    const qint64 now = monotonicNanoseconds();
    if (QThread::currentThread() != thread()) {
      report("error frames drawn on a render thread");
      QCoreApplication::exit(4);
      return;
    }
    if (!firstFrameSeen_) {
      firstFrameSeen_ = true;
      report("first-frame " + QByteArray::number(now));
    }
    if (inputShown_ ||
        !showsInput(window->contentItem(), 1, QRectF(QPointF(), QSizeF(window->size()))))
      return;
    inputShown_ = true;
    report("input-shown " + QByteArray::number(now));
    QTimer::singleShot(kSettle, this, [] {
      reportMemory();
      QCoreApplication::exit(0);
    });
  }

  bool firstFrameSeen_ = false;
  bool inputShown_ = false;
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
