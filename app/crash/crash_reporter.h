#pragma once

#include "app/crash/crash_event.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/platform/crash_reports/crash_envelope_client.h"

#include <QObject>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

struct CrashReportOptions {
  QString dsn;  // empty: reporting is off
  QString release;
  QString environment;
  double sampleRate = 1.0;  // share of events sent, 0 to 1
  int maxBreadcrumbs = 100;
  std::optional<QString> nativeDatabasePath;  // where native crash reports wait
  std::function<std::optional<CrashEvent>(CrashEvent)> beforeSend;
  std::function<std::optional<CrashBreadcrumb>(CrashBreadcrumb)> beforeBreadcrumb;
};

enum class CrashSendOutcome { sent, dropped, failed, disabled };

// The crash-reporting client: keeps the scope (user, recent breadcrumbs), turns errors and
// messages into events and posts them as envelopes. While it lives, every log line also
// becomes a breadcrumb (it wraps the global log hook) and it is the process's active reporter.
class CrashReporter : public QObject {
  Q_OBJECT
public:
  // `random` answers a number in [0, 1) for the sample decision; tests fix it.
  CrashReporter(Clock& clock, CrashReportOptions options, std::function<double()> random = {});
  ~CrashReporter() override;

  // The reporter that lives now, if any.
  static CrashReporter* active();

  bool isEnabled() const { return client_ != nullptr; }
  const CrashReportOptions& options() const { return options_; }

  // Installs the native crash handler (when a database folder is set) and starts sending the
  // native crash reports left by earlier runs.
  void start();

  void addBreadcrumb(CrashBreadcrumb breadcrumb);
  const std::deque<CrashBreadcrumb>& breadcrumbs() const { return breadcrumbs_; }
  void setUser(std::optional<QString> userId);

  // Each fills in release, environment, the scope's user and breadcrumbs, then samples,
  // applies the before-send hook and sends. A failed send is logged; nothing is retried.
  QCoro::Task<CrashSendOutcome> captureEvent(CrashEvent event);
  QCoro::Task<CrashSendOutcome> captureMessage(QString text, QString level);
  QCoro::Task<CrashSendOutcome> captureException(std::exception_ptr error,
                                                 QString level = QStringLiteral("error"));

  // Runs `task`; an error escaping it becomes a crash report. Answers whether it succeeded.
  QCoro::Task<bool> runGuarded(QCoro::Task<> task);

  // Sends each native crash report of the database folder; a sent or deliberately dropped
  // report is deleted, one whose send failed stays for the next start.
  QCoro::Task<> sendPendingNativeCrashReports();

private:
  CrashEvent withMetadata(CrashEvent event) const;
  QCoro::Task<CrashSendOutcome> send(CrashEvent event);

  Clock& clock_;
  CrashReportOptions options_;
  std::function<double()> random_;
  std::unique_ptr<CrashEnvelopeClient> client_;
  std::optional<QString> userId_;
  std::deque<CrashBreadcrumb> breadcrumbs_;
  LogHook previousLogHook_;
};

}  // namespace tirva
