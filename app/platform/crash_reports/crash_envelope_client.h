#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/crash_reports/crash_report_dsn.h"

#include <QNetworkAccessManager>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

// Posts envelopes to a crash-report project's ingest address.
class CrashEnvelopeClient {
public:
  static constexpr std::chrono::milliseconds kSendLimit{10'000};

  CrashEnvelopeClient(Clock& clock, CrashReportDsn dsn, QString clientName);

  const CrashReportDsn& dsn() const { return dsn_; }

  // Sends one serialized envelope. Throws SocketError when the connection fails,
  // HttpStatusError for a non-2xx answer and TimeoutError (after aborting the upload) when
  // kSendLimit passes first.
  QCoro::Task<> send(QByteArray envelope);

private:
  Clock& clock_;
  CrashReportDsn dsn_;
  QString clientName_;
  QNetworkAccessManager network_;
};

}  // namespace tirva
