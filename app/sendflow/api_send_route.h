#pragma once

#include "app/config/duria_configuration.h"
#include "app/config/t2med_configuration.h"
#include "app/connectors/fhir/t2med_export.h"
#include "app/connectors/rest/duria_retry_state.h"
#include "app/sendflow/send_route.h"

#include <QHash>
#include <QStringList>

#include <chrono>

namespace tirva {

class DialogHost;
class DuriaCasefileSender;
class ExportPatientSource;
class LanguageState;
class PreferencesStore;

struct ApiSendRouteServices {
  PreferencesStore& preferences;
  ExportPatientSource& patients;
  DuriaCasefileSender& duria;
  T2medExportServices t2med;
  DialogHost& dialogs;
  const LanguageState& language;
};

// The mode "api": the prepared form to the active practice-system API, as casefiles over the
// REST service or as one FHIR bundle. A casefile send that wrote only some topics is no send:
// the doctor is asked to send the failed topics again or to finish without them, and the
// consultation completes only then; a later send of the same patient sends only the topics
// still unsent.
class ApiSendRoute final : public SendRoute {
public:
  static constexpr std::chrono::milliseconds kShortDuration{4000};
  static constexpr std::chrono::milliseconds kFailureDuration{5000};

  explicit ApiSendRoute(ApiSendRouteServices services) : services_(std::move(services)) {}

  QCoro::Task<RouteOutcome> send(RouteRequest request) override;

private:
  // What a casefile send of one patient has written so far and what is still unsent.
  struct PendingCasefiles {
    int attempted = 0;
    QStringList written;
    QStringList unsent;
  };

  QCoro::Task<RouteOutcome> sendToDuria(StateGuard<ConversationPageState> page,
                                        PatientFormData form, QString patientNumber,
                                        DuriaConfiguration configuration);
  QCoro::Task<RouteOutcome> sendToT2med(StateGuard<ConversationPageState> page,
                                        PatientFormData form, QString patientNumber,
                                        T2medConfiguration configuration);
  // The doctor's answer to a partial send; none when the dialog closed without one.
  QCoro::Task<std::optional<DuriaRetryChoice>> askRetry(const PendingCasefiles& pending);
  RouteOutcome completedDuria(StateGuard<ConversationPageState> page,
                              const PendingCasefiles& pending);
  // A toast of translated title and text, while the screen is shown.
  void showToast(const StateGuard<ConversationPageState>& page, const QString& kind,
                 const QString& titleKey, const QString& text,
                 std::chrono::milliseconds duration) const;

  ApiSendRouteServices services_;
  QHash<QString, PendingCasefiles> pending_;  // by the screen's patient id
};

}  // namespace tirva
