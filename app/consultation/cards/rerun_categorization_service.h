#pragma once

#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class HostedClient;

// Why a re-run of the categorisation failed, in the one message the screen shows.
class RerunCategorizationException : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// The backend's categorisation of a patient's saved transcript, run again: POST
// "/categorize/<patient id>" with the two documentation styles and, when given, the categories
// to re-run (all otherwise), with the current session's token (not refreshed). Stateless; one
// instance serves the run.
class RerunCategorizationService {
public:
  static constexpr std::chrono::milliseconds kRequestLimit{30'000};

  // `httpBase` is the server mode's HTTP base (AppConfig::baseApiUrl).
  RerunCategorizationService(Clock& clock, HostedClient& client, std::function<QString()> httpBase);

  // The answer's object: form fields by their column names, optionally "patientID". Throws
  // RerunCategorizationException with the message to show.
  QCoro::Task<Json> rerun(QString patientId, QString outputMode, QString recommendationMode,
                          QStringList categories = {});

private:
  Clock& clock_;
  HostedClient& client_;
  std::function<QString()> httpBase_;
};

}  // namespace tirva
