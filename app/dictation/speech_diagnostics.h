#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tirva {

class DiagnosticBreadcrumbLogger;

// "true" / "false", as the dictation's log lines show a flag.
QString speechFlag(bool value);

// What the dictation tells the log ("[SpeechToCursor] " lines) and the breadcrumb file
// (component "SpeechToCursor", under the trace session: the number of the key press that
// began the current session). Neither ever carries dictated text.
class SpeechDiagnostics {
public:
  static inline const QString kComponent = QStringLiteral("SpeechToCursor");

  // `recordingSnapshot`: the consultation recording's diagnostic line; none logs nothing.
  SpeechDiagnostics(DiagnosticBreadcrumbLogger& breadcrumbs,
                    std::function<QString()> recordingSnapshot);

  void log(const QString& text) const;
  // The consultation recording's state at the dictation's `moment` ("start", "stop").
  void logRecordingSnapshot(const QString& moment) const;
  void trace(const QString& event, const std::optional<QString>& details = std::nullopt) const;

  // A key press: its number becomes the trace session.
  void notePress() { traceSession_ = QString::number(presses_++); }
  const std::optional<QString>& traceSession() const { return traceSession_; }
  void setTraceSession(std::optional<QString> session) { traceSession_ = std::move(session); }
  void endTraceSession() { traceSession_.reset(); }

private:
  DiagnosticBreadcrumbLogger& breadcrumbs_;
  std::function<QString()> recordingSnapshot_;
  int presses_ = 0;
  std::optional<QString> traceSession_;
};

}  // namespace tirva
