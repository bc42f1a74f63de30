#pragma once

#include "app/platform/base/clock.h"

#include <QObject>
#include <QString>

#include <memory>

namespace tirva {

// Puts a secret on the clipboard as plain text, marked for clipboard managers and the system's
// clipboard history as not to be kept, and clears it after kClearDelay unless something else
// was copied meanwhile. Only a hash of the secret is kept for that comparison.
class SecretClipboard : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::seconds kClearDelay{60};

  explicit SecretClipboard(Clock& clock, QObject* parent = nullptr);

  void copySecret(const QString& secret);

private:
  void clearIfUnchanged();

  std::unique_ptr<ClockTimer> clearTimer_;
  QString copiedHash_;
};

}  // namespace tirva
