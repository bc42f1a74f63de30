#pragma once

#include <QString>

#include <functional>

namespace tirva {

// What the consultation screen hears of its session: the texts handed on, the errors and the
// completion. Set before every start; after leaving the application none is heard.
class SessionListeners {
public:
  using TextListener = std::function<void(const QString&)>;

  void set(TextListener onServerMessage, TextListener onError, std::function<void()> onComplete);
  void clear();

  void handOn(const QString& text) const;
  // False when nobody listens for errors.
  bool reportError(const QString& text) const;
  void complete() const;

private:
  TextListener onServerMessage_;
  TextListener onError_;
  std::function<void()> onComplete_;
};

}  // namespace tirva
