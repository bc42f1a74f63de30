/*
 * Holds three optional callbacks for a session and calls each one only while it is set, so the
 * session may report at any point, even after clear(). set() replaces all three together.
 */
#include "app/recording/session/session_listeners.h"

namespace tirva {

void SessionListeners::set(TextListener onServerMessage, TextListener onError,
                           std::function<void()> onComplete) {
  // An empty function given for one of them leaves just that one silent.
  onServerMessage_ = std::move(onServerMessage);
  onError_ = std::move(onError);
  onComplete_ = std::move(onComplete);
}

void SessionListeners::clear() {
  onServerMessage_ = nullptr;
  onComplete_ = nullptr;
  onError_ = nullptr;
}

void SessionListeners::handOn(const QString& text) const {
  if (onServerMessage_) onServerMessage_(text);
}

bool SessionListeners::reportError(const QString& text) const {
  if (!onError_) return false;
  onError_(text);
  return true;
}

void SessionListeners::complete() const {
  if (onComplete_) onComplete_();
}

}  // namespace tirva
