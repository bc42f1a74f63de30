/*
 * Collects breadcrumbs and user data and sends events to the crash service. The capture methods
 * all end in `captureEvent`, which adds metadata and the breadcrumb trail and hands over to `send`
 * for sampling, the before-send hook and the envelope. Native reports left on disk join at `send`
 * with metadata but no trail. The constructor wraps the global log hook and the destructor puts
 * the earlier one back, so reporters whose lives overlap must be destroyed in reverse order.
 */
#include "app/crash/crash_reporter.h"

#include "app/crash/native_crash_handler.h"
#include "app/platform/base/errors.h"
#include "app/platform/crash_reports/crash_envelope.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>

namespace tirva {

namespace {

constexpr auto kClientName = "tirva-crash-client/1.0";

CrashReporter*& activeReporter() {
  static CrashReporter* reporter = nullptr;
  return reporter;
}

QString levelName(LogLevel level) {
  // Indexed by the enumerator's value, so the order here must match `LogLevel`.
  static const QString kNames[] = {QStringLiteral("debug"), QStringLiteral("info"),
                                   QStringLiteral("warning"), QStringLiteral("error")};
  return kNames[static_cast<int>(level)];
}

}  // namespace

CrashReporter::CrashReporter(Clock& clock, CrashReportOptions options,
                             std::function<double()> random)
    : clock_(clock), options_(std::move(options)), random_(std::move(random)) {
  if (!random_) random_ = [] { return QRandomGenerator::global()->generateDouble(); };
  // `client_` stays null without a usable DSN, and `isEnabled` tests just that. An empty DSN is a
  // valid way to switch reporting off, so only a malformed one is logged.
  if (std::optional<CrashReportDsn> dsn = CrashReportDsn::parse(options_.dsn)) {
    client_ = std::make_unique<CrashEnvelopeClient>(clock_, *dsn, QString::fromUtf8(kClientName));
  } else if (!options_.dsn.isEmpty()) {
    logWarning(QStringLiteral("CrashReporter: the configured DSN is malformed; reporting is off"));
  }
  // The new hook must call the old one, which `setLogHook` returns only after the lambda exists.
  // The shared holder bridges this: the lambda captures it empty and the assignment fills it.
  auto previous = std::make_shared<LogHook>();
  *previous = setLogHook([this, previous](LogLevel level, const QString& line) {
    (*previous)(level, line);
    // The invalid time is a placeholder that `addBreadcrumb` replaces with the clock's.
    addBreadcrumb({QDateTime(), QStringLiteral("default"), QStringLiteral("log"), levelName(level),
                   line, Json()});
  });
  previousLogHook_ = *previous;
  // The first living reporter stays active; a later one still gets log lines but does not take its
  // place.
  if (activeReporter() == nullptr) activeReporter() = this;
}

CrashReporter::~CrashReporter() {
  // The installed hook captures `this`, so it has to go before the object does.
  setLogHook(std::move(previousLogHook_));
  if (activeReporter() == this) activeReporter() = nullptr;
}

CrashReporter* CrashReporter::active() {
  return activeReporter();
}

void CrashReporter::start() {
  if (!isEnabled() || !options_.nativeDatabasePath) return;
  installNativeCrashHandler(*options_.nativeDatabasePath);
  // Not awaited: the task runs until it first suspends and then goes on from the event loop,
  // possibly beyond this object's life.
  sendPendingNativeCrashReports();
}

void CrashReporter::addBreadcrumb(CrashBreadcrumb breadcrumb) {
  if (options_.maxBreadcrumbs <= 0) return;
  // Set before the hook runs, so the hook sees the final time.
  if (!breadcrumb.timestamp.isValid()) breadcrumb.timestamp = clock_.now();
  std::optional<CrashBreadcrumb> kept = std::move(breadcrumb);
  if (options_.beforeBreadcrumb) kept = options_.beforeBreadcrumb(std::move(*kept));
  if (!kept) return;
  // The oldest entries make room: with a limit of 50, the 51st breadcrumb pushes out the first.
  breadcrumbs_.push_back(std::move(*kept));
  while (breadcrumbs_.size() > std::size_t(options_.maxBreadcrumbs)) breadcrumbs_.pop_front();
}

void CrashReporter::setUser(std::optional<QString> userId) {
  userId_ = std::move(userId);
}

// Id and time are filled in only when missing, which lets a native report keep the time of its
// crash. Release, environment and user are overwritten regardless.
CrashEvent CrashReporter::withMetadata(CrashEvent event) const {
  if (event.eventId.isEmpty()) event.eventId = newCrashEventId();
  if (!event.timestamp.isValid()) event.timestamp = clock_.now();
  event.release = options_.release;
  event.environment = options_.environment;
  event.userId = userId_;
  return event;
}

QCoro::Task<CrashSendOutcome> CrashReporter::captureEvent(CrashEvent event) {
  event = withMetadata(std::move(event));
  // Copies the trail as it stands now, replacing what the caller put in the event.
  event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
  co_return co_await send(std::move(event));
}

QCoro::Task<CrashSendOutcome> CrashReporter::captureMessage(QString text, QString level) {
  CrashEvent event;
  event.level = std::move(level);
  event.message = std::move(text);
  co_return co_await captureEvent(std::move(event));
}

QCoro::Task<CrashSendOutcome> CrashReporter::captureException(std::exception_ptr error,
                                                              QString level) {
  CrashEvent event;
  event.level = std::move(level);
  event.exceptions.push_back(describeException(error));
  co_return co_await captureEvent(std::move(event));
}

QCoro::Task<bool> CrashReporter::runGuarded(QCoro::Task<> task) {
  // `co_await` is not allowed inside a catch block, so the error is carried out of it before being
  // reported.
  std::exception_ptr error;
  try {
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return true;
  co_await captureException(error, QStringLiteral("fatal"));
  co_return false;
}

QCoro::Task<CrashSendOutcome> CrashReporter::send(CrashEvent event) {
  if (!isEnabled()) co_return CrashSendOutcome::disabled;
  // As `random_` stays below 1, a rate of 1.0 drops nothing and 0 drops everything; at 0.25, a
  // draw of 0.3 is dropped.
  if (random_() >= options_.sampleRate) co_return CrashSendOutcome::dropped;
  std::optional<CrashEvent> prepared = std::move(event);
  // The hook sees only events that passed sampling, and an empty answer drops the event.
  if (options_.beforeSend) prepared = options_.beforeSend(std::move(*prepared));
  if (!prepared) co_return CrashSendOutcome::dropped;

  CrashEnvelope envelope;
  envelope.header = {{"event_id", prepared->eventId},
                     {"dsn", client_->dsn().text},
                     {"sent_at", clock_.now().toUTC().toString(Qt::ISODateWithMs)}};
  envelope.items.push_back(
      {{{"type", "event"}, {"content_type", "application/json"}}, toJsonBytes(prepared->toJson())});
  const QString eventId = prepared->eventId;
  // Errors of the client end here as `failed`, so callers need no handler of their own for them.
  try {
    co_await client_->send(envelope.serialize());
  } catch (...) {
    logWarning(QStringLiteral("CrashReporter: sending event %1 failed: %2")
                   .arg(eventId, describeError(std::current_exception())));
    co_return CrashSendOutcome::failed;
  }
  co_return CrashSendOutcome::sent;
}

QCoro::Task<> CrashReporter::sendPendingNativeCrashReports() {
  if (!isEnabled() || !options_.nativeDatabasePath) co_return;
  const QDir folder(*options_.nativeDatabasePath);
  const QStringList names = folder.entryList({QStringLiteral("*.crash")}, QDir::Files, QDir::Name);
  // Turns null if the reporter is destroyed while a send is suspended; the check after the send
  // then ends the loop before the next round touches a member.
  QPointer<CrashReporter> self(this);
  for (const QString& name : names) {
    const QString path = folder.filePath(name);
    std::optional<NativeCrashReport> report = readNativeCrashReport(path);
    if (!report) {
      logWarning(
          QStringLiteral("CrashReporter: removing unreadable native crash report %1").arg(name));
      // Left in place, the file would be met again at the next start.
      QFile::remove(path);
      continue;
    }
    CrashEvent event;
    event.level = QStringLiteral("fatal");
    // A valid time set here survives `withMetadata`, which would otherwise put in the time of this
    // run.
    event.timestamp = report->time;
    event.exceptions.push_back({report->exceptionType, report->exceptionValue, report->frames});
    // The breadcrumbs of this run say nothing about the crashed one.
    const CrashSendOutcome outcome = co_await send(withMetadata(std::move(event)));
    if (outcome == CrashSendOutcome::sent || outcome == CrashSendOutcome::dropped) {
      QFile::remove(path);
    }
    if (!self) co_return;
  }
}

}  // namespace tirva
