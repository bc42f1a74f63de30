#pragma once

#include "app/platform/base/json.h"
#include "app/recording/socket/resilient_web_socket.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class PatientFormService;

// How a server fill of a template's gaps ended.
enum class TemplateFillOutcome {
  applied,           // at least one field received a filled text
  unchanged,         // nothing sent, the patient changed meanwhile, or no field changed
  noTranscript,      // the backend has no transcript of the patient to fill from (400)
  transientFailure,  // no answer, a time-out, 429 or 5xx: a retry may succeed
  failed,            // no access token, an unreadable answer, any other status
};
QString toString(TemplateFillOutcome outcome);

// A fill's outcome and how to try again: the retry asks only for the fields whose gaps are
// still open and yields its own result.
struct TemplateFillResult {
  TemplateFillOutcome outcome = TemplateFillOutcome::unchanged;
  std::function<QCoro::Task<TemplateFillResult>()> retry;
};

// What a fill request works with.
struct TemplateFillServices {
  Clock& clock;
  TokenProvider tokenProvider;        // AuthService::getValidToken: refreshes near expiry
  std::function<QString()> httpBase;  // AppConfig::baseApiUrl
};

// "<base>/template-fill/<patient id>", the id percent-encoded.
QUrl templateFillUri(const QString& base, const QString& patientId);

// Whether a text still has a gap to fill: a placeholder that is neither filled ("[[=...") nor
// a gender choice ("[[g:...", leading blanks allowed).
bool hasOpenTemplateGaps(const QString& text);

// Merges a fill answer (field key -> text) into the form: only fields that were sent, only
// texts, and only where the field still holds what was sent (a field the doctor changed
// meanwhile keeps the change). Nothing at all when the form shows another patient now.
TemplateFillOutcome applyTemplateFillResult(PatientFormService& formService,
                                            const QString& patientId, const Json& answer,
                                            const Json& sentTexts);

// One request of the backend's template fill, made anew for every fill.
class TemplateFillClient {
public:
  static constexpr std::chrono::milliseconds kRequestLimit{45'000};

  explicit TemplateFillClient(const TemplateFillServices& services);

  // Never throws: every failure is an outcome.
  QCoro::Task<TemplateFillOutcome> runTemplateFill(PatientFormService& formService,
                                                   QString patientId, Json texts);

private:
  const TemplateFillServices& services_;
};

}  // namespace tirva
