#pragma once

#include "app/consultation/report_email/report_email.h"
#include "app/platform/base/json.h"
#include "app/ui/screen_state.h"

#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CdpPatientValidator;
class Clock;
class ConversationPageState;
class DoctorNameHistory;
class LanguageState;
class PatientFormService;
class PreferencesStore;
class ReportEmailService;
class SecureStore;

// The secure-store key of a patient's last report password.
QString reportPasswordKey(const QString& patientId);

// The stored "report_email_meta" text read: its "email", "sent_at" (none when it does not
// parse) and a legacy "password" entry; none when the text is no JSON object.
struct StoredReportMeta {
  QString email;
  std::optional<QDateTime> sentAt;
  std::optional<QString> legacyPassword;
};
std::optional<StoredReportMeta> parseReportEmailMeta(const QString& text);

struct ReportEmailFlowServices {
  Clock& clock;
  PreferencesStore& preferences;
  SecureStore& secrets;
  PatientFormService& form;
  DoctorNameHistory& doctorNames;
  ReportEmailService& reports;
  CdpPatientValidator& browser;
  const LanguageState& language;
};

// The report e-mail after a send: the doctor confirms the address (the last report's, else the
// browser record's) and the doctor's name, the backend mails the report, and the password is
// shown and kept in the secure store; the row keeps only the address and the time.
class ReportEmailFlow {
public:
  static constexpr std::chrono::milliseconds kSendingDuration{2000};
  static constexpr std::chrono::milliseconds kPasswordDuration{8000};
  static constexpr std::chrono::milliseconds kErrorDuration{4000};

  explicit ReportEmailFlow(ReportEmailFlowServices services) : services_(services) {}

  QCoro::Task<> run(StateGuard<ConversationPageState> self);

private:
  QCoro::Task<std::optional<QString>> browserEmail();
  // The form's stored entry while the form holds `patientId`; none otherwise.
  std::optional<StoredReportMeta> storedMeta(const QString& patientId) const;
  // The last report of `meta`, this patient's entry; a legacy password moves into the secure
  // store under this patient's key and out of the form.
  QCoro::Task<std::optional<ReportEmailMeta>> lastReport(QString patientId,
                                                         std::optional<StoredReportMeta> meta);

  ReportEmailFlowServices services_;
};

}  // namespace tirva
