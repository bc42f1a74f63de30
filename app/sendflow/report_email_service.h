#pragma once

#include "app/platform/base/errors.h"
#include "app/recording/socket/resilient_web_socket.h"

#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// A report e-mail that did not go out; the message is shown to the doctor as it is.
class ReportEmailError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// Asks the backend to mail the patient a password-protected report of the saved documentation.
class ReportEmailService {
public:
  static constexpr std::chrono::seconds kRequestLimit{30};

  ReportEmailService(Clock& clock, TokenProvider token, std::function<QString()> httpBase)
      : clock_(clock), token_(std::move(token)), httpBase_(std::move(httpBase)) {}

  // POST "<base>/report_sender/<patient id>" with "patient_email", "language" and, when the
  // trimmed name is not empty, "doctor_name"; answers the report's password. Throws
  // ReportEmailError with the text the doctor sees.
  QCoro::Task<QString> send(QString patientId, QString email, QString doctorName, QString language);

private:
  Clock& clock_;
  TokenProvider token_;
  std::function<QString()> httpBase_;
};

}  // namespace tirva
