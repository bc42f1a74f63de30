#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tirva {

class Clock;

// The dictation's diagnostic log: one line per notable step, appended to a plain file beside
// the global log, so that a failure across applications, keys, socket, microphone and
// clipboard can be followed afterwards. Lines never carry dictated text.
class DiagnosticBreadcrumbLogger {
public:
  using PathResolver = std::function<QString()>;
  // The stopwatch of the "[+Nms]" piece starts here.
  DiagnosticBreadcrumbLogger(const Clock& clock, PathResolver resolvePath);

  // Resolves the file once. When its folder cannot be had, the failure is logged and reported
  // to the crash reporter, and the log stays off for the run; start-up goes on.
  void warmUp();
  // "[<local time>][+<ms>ms][MARK][<component>][<session or ->][<event>] <details>".
  QString formatLine(const QString& component, const std::optional<QString>& session,
                     const QString& event, const std::optional<QString>& details) const;
  // Appends the line as of now, with a flush; any file error loses the line silently.
  void mark(const QString& component, const QString& event,
            const std::optional<QString>& details = std::nullopt,
            const std::optional<QString>& session = std::nullopt);
  // The file, once resolved ("" when it stays off).
  const QString& logFilePath() const { return path_; }

private:
  const Clock& clock_;
  PathResolver resolvePath_;
  qint64 startedMs_;
  QString path_;
  bool resolved_ = false;
};

}  // namespace tirva
