#pragma once

#include "app/config/t2med_configuration.h"
#include "app/connectors/fhir/fhir_client.h"
#include "app/connectors/links/url_protocol.h"
#include "app/ui/screen_state.h"

#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ClockTimer;
class StorageError;
class FhirTestSendState;
struct ApiIntegrationDependencies;

// The FHIR practice system's card: API key and trusted host (only in the secure store), how
// ICD codes carry their text, the billing abbreviations, the URL protocol, a diagnosis of what
// is in place and a connection test with the latest context. The key is never held here: the
// page hands it to `saveApiKey` and only learns whether one is stored.
class FhirConfigSectionState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool savingApiKey READ savingApiKey NOTIFY changed)
  Q_PROPERTY(bool registering READ registering NOTIFY changed)
  Q_PROPERTY(bool testing READ testing NOTIFY changed)
  Q_PROPERTY(bool apiKeyStored READ apiKeyStored NOTIFY changed)
  Q_PROPERTY(QString trustedHost MEMBER trustedHost_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString ebmKuerzel MEMBER ebmKuerzel_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString privatKuerzel MEMBER privatKuerzel_ NOTIFY fieldsChanged)
  // The stored mode's index in `both`, `displayOnly`, `textOnly`.
  Q_PROPERTY(int icdMode READ icdMode NOTIFY changed)
  Q_PROPERTY(bool protocolRegistered READ protocolRegistered NOTIFY changed)
  // The URL protocol's status is known: checked (a program run, off the form's first frame) or
  // registered here.
  Q_PROPERTY(bool protocolChecked READ protocolChecked NOTIFY changed)
  // {kind: "none" | "expired" | "valid", text}
  Q_PROPERTY(QVariantMap contextRow READ contextRow NOTIFY changed)
  // {kind: "none" | "failed" | "success", text, message}
  Q_PROPERTY(QVariantMap exportRow READ exportRow NOTIFY changed)
  Q_PROPERTY(bool canTest READ canTest NOTIFY changed)
  Q_PROPERTY(QObject* testSend READ testSend CONSTANT)

public:
  static constexpr int kMessageMs = 4000;
  static constexpr std::chrono::seconds kRefreshInterval{30};

  FhirConfigSectionState(const ApiIntegrationDependencies& deps, QObject* parent);
  ~FhirConfigSectionState() override;

  bool loading() const { return loading_; }
  bool savingApiKey() const { return savingApiKey_; }
  bool registering() const { return registering_; }
  bool testing() const { return testing_; }
  bool apiKeyStored() const { return apiKeyStored_; }
  int icdMode() const { return static_cast<int>(t2med_.icdDescriptionMode); }
  bool protocolRegistered() const { return protocolStatus_ && protocolStatus_->registered; }
  bool protocolChecked() const { return protocolStatus_.has_value(); }
  QVariantMap contextRow() const;
  QVariantMap exportRow() const;
  // A context that has not expired; an expired one would only fail.
  bool canTest() const;
  QObject* testSend() const;
  const T2medConfiguration& t2med() const { return t2med_; }

  // An empty `apiKey` keeps the stored key; the trusted host is stored as the field holds it.
  Q_INVOKABLE void saveApiKey(const QString& apiKey);
  Q_INVOKABLE void chooseIcdMode(int index);
  Q_INVOKABLE void saveKuerzel();
  Q_INVOKABLE void registerProtocol();
  Q_INVOKABLE void testConnection();
  Q_INVOKABLE void copyExportMessage() const;

  // The URL protocol check's answer (`checkUrlProtocol`), taken while no status is known.
  void takeCheckedProtocol(const UrlProtocolStatus& protocol);

  using Self = StateGuard<FhirConfigSectionState>;

  static QCoro::Task<> initialize(Self self);
  static QCoro::Task<> storeApiKey(Self self, QString apiKey);
  static QCoro::Task<> saveSetting(Self self, std::function<void(T2medConfiguration&)> update);
  static QCoro::Task<> runRegisterProtocol(Self self);
  static QCoro::Task<> runTestConnection(Self self);

signals:
  void changed();
  void fieldsChanged();
  // The key was stored: the page clears its key field.
  void apiKeySaved();

protected:
  void disposeState() override;

private:
  // Both say nothing once the card is gone.
  static void showMessage(Self self, const QString& text);
  // A failed store is said in red: the practice would otherwise trust settings not in place.
  static void showSaveFailure(Self self, const QString& what, const StorageError& error);

  const ApiIntegrationDependencies& deps_;
  std::unique_ptr<ClockTimer> refresh_;
  FhirTestSendState* testSend_;
  T2medConfiguration t2med_;
  std::optional<UrlProtocolStatus> protocolStatus_;
  QString trustedHost_;
  QString ebmKuerzel_;
  QString privatKuerzel_;
  bool apiKeyStored_ = false;
  bool loading_ = true;
  bool savingApiKey_ = false;
  bool registering_ = false;
  bool testing_ = false;
};

}  // namespace tirva
