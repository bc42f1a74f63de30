#pragma once

#include "bench/screens/bench_backend.h"

#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

class QQuickItem;
class QQuickWindow;

namespace tirva {
class Navigator;
}

namespace tirva::bench {

// The application of a screen benchmark, seen from inside its own process: its window, its
// navigator and the page on top. Every wait is bounded.
class AppUnderBench {
public:
  QQuickWindow* window() const { return window_; }
  Navigator& navigator() const { return *navigator_; }
  BenchBackend& backend() { return backend_; }
  // The page on top of the route stack.
  QQuickItem* currentPage() const;
  // The state object of the page on top; none while it has none.
  QObject* currentState() const;
  // Whether the page on top shows something other than a running progress indicator.
  bool currentPageShowsContent() const;

  // Lets the event loop run until `condition` holds; false when `bound` passed first.
  static QCoro::Task<bool> until(std::function<bool()> condition,
                                 std::chrono::milliseconds bound = std::chrono::seconds(30));
  // The route on top is `route`, its page has its state and shows content.
  QCoro::Task<bool> shown(QString route,
                          std::chrono::milliseconds bound = std::chrono::seconds(30));

private:
  friend QCoro::Task<int> runUnderBench(std::function<QCoro::Task<int>(AppUnderBench&)>);
  QCoro::Task<bool> signIn();

  BenchBackend backend_;
  QQuickWindow* window_ = nullptr;
  Navigator* navigator_ = nullptr;
};

// Runs the application in this process (on the offscreen platform) and, once its window is up,
// signs in through its screens with the stage's account and runs `measure` on the home screen.
// Answers the exit status `measure` gives, 2 when the application could not be signed in.
int runApplicationUnderBench(int argc, char* argv[],
                             std::function<QCoro::Task<int>(AppUnderBench&)> measure);

// The item named `name` at or below `root` (the visual tree), none when there is none.
QQuickItem* findItem(QQuickItem* root, const QString& name);

// Prints one line to the standard output at once (the application's log goes nowhere).
void printLine(const QString& line);

}  // namespace tirva::bench
