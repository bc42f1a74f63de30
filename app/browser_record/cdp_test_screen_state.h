#pragma once

#include "app/browser_record/browser_record_services.h"
#include "app/browser_record/test_send_report.h"
#include "app/config/cdp_automation_config.h"
#include "app/ui/screen_state.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CdpClient;
class CdpFiller;

// "/cdp/test": tries the saved browser settings against the record's tab: connect, read the
// patient's name and e-mail the way the patient hotkey does, click the submit button, and fill
// every mapped field with test texts after the doctor confirmed the tab (and only while the tab
// still shows the confirmed address). Unsaved edits of the configuration page are not seen; the
// name fields are never written.
class CdpTestScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QString successMessage READ successMessage NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(bool hasEmrUrl READ hasEmrUrl NOTIFY changed)
  Q_PROPERTY(QString emrUrl READ emrUrl NOTIFY changed)
  Q_PROPERTY(bool canReadEmail READ canReadEmail NOTIFY changed)

public:
  static constexpr std::chrono::milliseconds kAutoConnectDelay{500};
  static constexpr int kRetries = 2;
  // Tried in order; the last two are searches for a button's text.
  static inline const QStringList kSubmitSelectors{
      QStringLiteral("button[type=\"submit\"]"), QStringLiteral("input[type=\"submit\"]"),
      QStringLiteral("button:contains(\"Save\")"), QStringLiteral("button:contains(\"Submit\")")};

  CdpTestScreenState(const BrowserRecordDependencies& deps, const BrowserPatientReading& reading);
  ~CdpTestScreenState() override;

  bool isConnected() const { return isConnected_; }
  bool isLoading() const { return isLoading_; }
  QString successMessage() const { return successMessage_.value_or(QString()); }
  QString errorMessage() const { return errorMessage_.value_or(QString()); }
  bool hasEmrUrl() const { return emrUrl_.has_value(); }
  QString emrUrl() const { return emrUrl_.value_or(QString()); }
  bool canReadEmail() const;

  Q_INVOKABLE void connect();
  Q_INVOKABLE void testReadPatientName();
  Q_INVOKABLE void testReadEmail();
  Q_INVOKABLE void testSubmit();
  // Reads the connected tab's title and address for `testSendConfirmationRequested`; nothing
  // is written before `confirmTestSend`.
  Q_INVOKABLE void testSend();
  Q_INVOKABLE void confirmTestSend();
  Q_INVOKABLE void declineTestSend();
  Q_INVOKABLE void openConfiguration();

  using Self = StateGuard<CdpTestScreenState>;
  static QCoro::Task<> loadSettings(Self self);
  static QCoro::Task<> runConnect(Self self);
  static QCoro::Task<> runReadPatientName(Self self);
  static QCoro::Task<> runReadEmail(Self self);
  static QCoro::Task<> runSubmit(Self self);
  static QCoro::Task<> runAskTestSend(Self self);
  // Fills the tab only while it shows `address`, the one the doctor confirmed.
  static QCoro::Task<> runTestSend(Self self, QString address);

  const FieldMappingList& fieldMappings() const { return fieldMappings_; }

signals:
  void changed();
  void testSendConfirmationRequested(const QString& title, const QString& address);

protected:
  void disposeState() override;

private:
  // False (with "please connect first") without a connection.
  bool requireConnection();
  void begin();
  void finish();
  // Reads the tab's address; false, with the refusal shown, once the tab no longer shows the
  // confirmed record at `address` (or the screen went).
  static QCoro::Task<bool> stillShown(Self self, QString address);

  const BrowserRecordDependencies& deps_;
  BrowserPatientReading reading_;
  std::shared_ptr<CdpClient> client_;
  std::shared_ptr<CdpFiller> filler_;  // built on `client_` once connected
  bool isConnected_ = false;
  bool isLoading_ = false;
  std::optional<QString> askedAddress_;  // the tab's address the open question names
  std::optional<QString> successMessage_;
  std::optional<QString> errorMessage_;
  FieldMappingList fieldMappings_;
  QStringList patientNameSelectors_;
  std::optional<QString> emrUrl_;
  std::optional<CdpAutomationConfig> presetConfiguration_;
};

}  // namespace tirva
