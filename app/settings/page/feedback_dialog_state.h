#pragma once

#include "app/platform/base/json.h"
#include "app/ui/screen_state.h"

#include <QString>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

class SettingsServices;

// The body of POST "/give-feedback", in this order: "message", "include_output",
// "output_data" (the documentation's patient-row columns, or null) and "patient_id".
Json feedbackRequestBody(const QString& message, bool includeOutput, const Json& outputData,
                         const QString& patientId);

// The feedback dialog of the consultation screen: a message about the open patient's
// consultation, optionally with the documentation as it stands, sent to the maker's backend.
// Only the form of that patient goes along. Every outcome is a notification at the top; a
// failure keeps the dialog open with its text.
class FeedbackDialogState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(QString patientId READ patientId WRITE setPatientId NOTIFY changed)
  Q_PROPERTY(bool includeOutput READ includeOutput WRITE setIncludeOutput NOTIFY changed)
  Q_PROPERTY(bool sending READ sending NOTIFY changed)

public:
  static constexpr std::chrono::seconds kRequestLimit{5};
  static constexpr int kNotificationMs = 3000;

  explicit FeedbackDialogState(SettingsServices& services);

  const QString& patientId() const { return patientId_; }
  void setPatientId(const QString& patientId);
  bool includeOutput() const { return includeOutput_; }
  void setIncludeOutput(bool includeOutput);
  bool sending() const { return sending_; }

  Q_INVOKABLE void submit(const QString& message);

signals:
  void changed();
  // The backend took the message: the dialog closes.
  void sent();

private:
  using Self = StateGuard<FeedbackDialogState>;
  static QCoro::Task<> send(Self self, QString message);
  // The open consultation's documentation when it is the dialog's patient's, else null.
  Json outputData() const;
  void notify(const QString& kind, const QString& key) const;

  SettingsServices& services_;
  QString patientId_;
  bool includeOutput_ = true;
  bool sending_ = false;
};

}  // namespace tirva
