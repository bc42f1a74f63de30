#pragma once

#include "app/platform/base/log.h"

#include <QStringList>

namespace tirva::test {

// Records every log line while it lives, instead of printing it.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();

  const QStringList& lines() const { return lines_; }
  bool contains(const QString& fragment) const;

private:
  QStringList lines_;
  LogHook previous_;
};

}  // namespace tirva::test
