#pragma once

#include "app/platform/base/json.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace tirva {

// One entry of the trail of recent happenings sent with every crash event.
struct CrashBreadcrumb {
  QDateTime timestamp;
  QString type = QStringLiteral("default");  // "default" or "navigation"
  QString category;                          // "log" or "navigation"
  QString level = QStringLiteral("info");
  QString message;
  Json data;  // an object, or null for none

  bool operator==(const CrashBreadcrumb&) const = default;
  Json toJson() const;
};

struct CrashStackFrame {
  QString package;
  QString absPath;
  QString fileName;
  QString function;
  std::optional<quint64> instructionAddress;

  bool operator==(const CrashStackFrame&) const = default;
  Json toJson() const;
};

struct CrashException {
  QString type;
  QString value;
  std::vector<CrashStackFrame> frames;

  bool operator==(const CrashException&) const = default;
  Json toJson() const;
};

// One event in the crash-report service's event format. The client collects no server name,
// request data or device details: an event carries only what is listed here.
struct CrashEvent {
  QString eventId;  // 32 hexadecimal digits
  QDateTime timestamp;
  QString level = QStringLiteral("error");  // "fatal", "error", "warning", "info"
  QString release;
  QString environment;
  std::optional<QString> message;
  std::vector<CrashException> exceptions;
  std::vector<CrashBreadcrumb> breadcrumbs;
  std::optional<QString> userId;

  bool operator==(const CrashEvent&) const = default;
  Json toJson() const;
};

// A fresh event id.
QString newCrashEventId();

// The type (our own errors without their namespace, "SocketError"), the message and the frames
// of a caught exception: those of the place that raised it for our own errors, else those of
// the caller.
CrashException describeException(const std::exception_ptr& error);

}  // namespace tirva
