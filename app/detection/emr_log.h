#pragma once

#include <QString>

#include <optional>

namespace tirva {

class AutomationService;
class Clock;
struct EMRInfo;

// The patient detection's lines in the automation execution log, written through the UI
// automation library ("[<local time>] [INFO] [EMR] <text>"). Nothing is written when the
// library cannot be loaded. Callers pass texts without patient data.
class EmrLog {
public:
  EmrLog(AutomationService& automation, Clock& clock);

  void info(const QString& text);
  void warning(const QString& text);
  // With a stack trace, a second line "[<same time>] [ERROR] [EMR_STACK] <trace>" follows.
  void error(const QString& text, const std::optional<QString>& stackTrace = std::nullopt);
  // "EMR extraction: SUCCESS, Insurance: <type> (<ms>ms)" or "EMR extraction: FAILED - ...";
  // never the patient's name.
  void extractionResult(qint64 elapsedMs, const EMRInfo& info);

private:
  void write(const QString& time, const char* level, const char* area, const QString& text,
             int resultCode);
  QString timeStamp() const;

  AutomationService& automation_;
  Clock& clock_;
};

}  // namespace tirva
