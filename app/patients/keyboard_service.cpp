/*
 * Watches one key with its modifiers by polling the desktop on a timer and reports changes through
 * two callbacks. startMonitoring stores the combination and starts the timer; each tick runs poll,
 * which compares the current state with wasDown_ and calls back only when it changed.
 * stopMonitoring drops timer and callbacks, after which a new start is possible.
 */
#include "app/patients/keyboard_service.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/platform/desktop/desktop.h"

#include <QObject>

namespace tirva {

namespace {

QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

void logKeyboard(const QString& text) {
  logInfo(QStringLiteral("[KeyboardService] ") + text);
}

}  // namespace

KeyboardService::KeyboardService(Desktop& desktop, Clock& clock)
    : desktop_(desktop), clock_(clock) {}

KeyboardService::~KeyboardService() = default;

bool KeyboardService::startMonitoring(int virtualKey, Modifiers required,
                                      std::function<void()> keyDown, std::function<void()> keyUp) {
  if (timer_) stopMonitoring();
  virtualKey_ = virtualKey;
  required_ = required;
  keyDown_ = std::move(keyDown);
  keyUp_ = std::move(keyUp);
  polls_ = 0;
  // A combination already held at the start counts as down, so the first tick does not report it
  // as a new press.
  wasDown_ = desktop_.isKeyDown(virtualKey_);
  timer_ = clock_.createTimer();
  // The timer is also the context object, so the connection ends with it.
  QObject::connect(timer_.get(), &ClockTimer::timeout, timer_.get(), [this] { poll(); });
  timer_->start(kPollInterval, false);
  logKeyboard(QStringLiteral("Started monitoring VK: %1 (ctrl=%2, alt=%3, shift=%4, win=%5) "
                             "initialKeyDown=%6")
                  .arg(virtualKey_)
                  .arg(flag(required_.control), flag(required_.alt), flag(required_.shift),
                       flag(required_.win), flag(wasDown_)));
  return true;
}

// Only required modifiers are tested and extra ones do not matter: if control is required, control
// plus shift passes. Either Windows key will do.
bool KeyboardService::modifiersHeld() const {
  if (required_.control && !desktop_.isKeyDown(kControlKey)) return false;
  if (required_.alt && !desktop_.isKeyDown(kAltKey)) return false;
  if (required_.shift && !desktop_.isKeyDown(kShiftKey)) return false;
  if (required_.win && !desktop_.isKeyDown(kLeftWinKey) && !desktop_.isKeyDown(kRightWinKey))
    return false;
  return true;
}

void KeyboardService::poll() {
  const bool keyDown = desktop_.isKeyDown(virtualKey_);
  const bool modifiers = modifiersHeld();
  // Letting go of a required modifier counts as a release, even while the key itself stays down.
  const bool pressed = keyDown && modifiers;
  if (++polls_ <= kLoggedPolls) {
    logKeyboard(QStringLiteral("Poll #%1: keyDown=%2, modifiers=%3, wasDown=%4")
                    .arg(polls_)
                    .arg(flag(keyDown), flag(modifiers), flag(wasDown_)));
  }
  // Stored before the callbacks run, because one that restarts the monitor sets wasDown_ itself
  // and must not have it overwritten.
  const bool wasDown = std::exchange(wasDown_, pressed);
  // Copies: a callback may stop or restart the monitor.
  if (pressed && !wasDown) {
    logKeyboard(QStringLiteral("Key DOWN detected"));
    if (const std::function<void()> callback = keyDown_) callback();
  } else if (!pressed && wasDown) {
    logKeyboard(QStringLiteral("Key UP detected"));
    if (const std::function<void()> callback = keyUp_) callback();
  }
}

void KeyboardService::stopMonitoring() {
  // Later: a callback inside the timer's own tick may stop the monitor.
  if (timer_) {
    timer_->stop();
    // release() empties timer_ at once, so isMonitoring answers false before the timer is actually
    // deleted.
    timer_.release()->deleteLater();
  }
  wasDown_ = false;
  keyDown_ = nullptr;
  keyUp_ = nullptr;
  logKeyboard(QStringLiteral("Stopped monitoring"));
}

void KeyboardService::dispose() {
  stopMonitoring();
  logKeyboard(QStringLiteral("Disposed"));
}

bool KeyboardService::isMonitoring() const {
  return timer_ != nullptr;
}

}  // namespace tirva
