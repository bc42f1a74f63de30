#include "app/integrations/fhir_config_section_state.h"

#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/connectors/fhir_address.h"
#include "app/connectors/fhir_export_status.h"
#include "app/connectors/fhir_secrets.h"
#include "app/connectors/t2med_context.h"
#include "app/core/app_strings.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/fhir_context_labels.h"
#include "app/integrations/fhir_test_send_state.h"
#include "app/platform/clock.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/ui/clipboard_text.h"
#include "app/ui/toast_sink.h"

#include <QPointer>

namespace tirva {

namespace {

const QString kApiMode = QStringLiteral("api");

QVariantMap row(const char* kind, const QString& text, const QString& message = {}) {
  return {{QStringLiteral("kind"), QString::fromLatin1(kind)},
          {QStringLiteral("text"), text},
          {QStringLiteral("message"), message}};
}

}  // namespace

FhirConfigSectionState::FhirConfigSectionState(const ApiIntegrationDependencies& deps,
                                               QObject* parent)
    : ScreenState(deps.navigator, deps.languageState),
      deps_(deps),
      refresh_(deps.clock.createTimer()),
      testSend_(new FhirTestSendState(deps, this)) {
  setParent(parent);
  // Only a redraw, so the context's age and expiry stay current.
  connect(refresh_.get(), &ClockTimer::timeout, this, &FhirConfigSectionState::changed);
  refresh_->start(kRefreshInterval, false);
  connect(&deps.fhirStatus, &FhirExportStatusNotifier::statusChanged, this,
          &FhirConfigSectionState::changed);
  initialize();
}

FhirConfigSectionState::~FhirConfigSectionState() = default;

void FhirConfigSectionState::disposeState() {
  refresh_->stop();
  disconnect(&deps_.fhirStatus, nullptr, this, nullptr);
  testSend_->dispose();
}

QObject* FhirConfigSectionState::testSend() const {
  return testSend_;
}

void FhirConfigSectionState::showMessage(const QString& text) const {
  if (isShown()) deps_.toasts.showToast(QStringLiteral("info"), text, kMessageMs);
}

void FhirConfigSectionState::showSaveFailure(const QString& what, const StorageError& error) const {
  logWarning(QStringLiteral("FhirConfigSection: ") + what + QStringLiteral(" not stored: ") +
             error.message());
  if (isShown())
    deps_.toasts.showToast(QStringLiteral("error"),
                           strings().tr("common.error") + QStringLiteral(": ") + error.message(),
                           kMessageMs);
}

QCoro::Task<> FhirConfigSectionState::initialize() {
  QPointer<FhirConfigSectionState> self(this);
  std::optional<QString> key;
  std::optional<QString> host;
  try {
    key = co_await FhirSecrets::apiKey(deps_.secureStore);
    host = co_await FhirSecrets::trustedHost(deps_.secureStore);
  } catch (const StorageError& error) {
    logWarning(QStringLiteral("FhirConfigSection: secure store unreadable: ") + error.message());
  }
  const UrlProtocolStatus protocol = co_await deps_.queryProtocol();
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(deps_.preferences);
  if (!shown(self)) co_return;
  apiKeyStored_ = key.has_value();
  trustedHost_ = host.value_or(QString());
  protocolStatus_ = protocol;
  t2med_ = config && config->t2med ? *config->t2med : T2medConfiguration{};
  ebmKuerzel_ = t2med_.ebmKuerzel;
  privatKuerzel_ = t2med_.privatKuerzel;
  loading_ = false;
  emit fieldsChanged();
  emit changed();
}

void FhirConfigSectionState::saveApiKey(const QString& apiKey) {
  if (!savingApiKey_) storeApiKey(apiKey);
}

QCoro::Task<> FhirConfigSectionState::storeApiKey(QString apiKey) {
  QPointer<FhirConfigSectionState> self(this);
  // The key goes only to this address: one that cannot be read would refuse every link.
  if (!trustedHost_.trimmed().isEmpty() && !savedFhirAddress(trustedHost_)) {
    if (isShown())
      deps_.toasts.showToast(QStringLiteral("error"),
                             strings().tr("fhir.config.trustedHostInvalid"), kMessageMs);
    co_return;
  }
  savingApiKey_ = true;
  emit changed();
  try {
    if (!apiKey.trimmed().isEmpty()) co_await FhirSecrets::saveApiKey(deps_.secureStore, apiKey);
    co_await FhirSecrets::saveTrustedHost(deps_.secureStore, trustedHost_);
    const std::optional<QString> stored = co_await FhirSecrets::apiKey(deps_.secureStore);
    if (shown(self)) {
      apiKeyStored_ = stored.has_value();
      trustedHost_ = trustedHost_.trimmed();
      emit fieldsChanged();
      emit apiKeySaved();
      showMessage(strings().tr("fhir.config.apiKeySaved"));
    }
  } catch (const StorageError& error) {
    // The fields keep their text, so the practice can simply press Save again.
    showSaveFailure(QStringLiteral("credentials"), error);
  }
  if (!shown(self)) co_return;
  savingApiKey_ = false;
  emit changed();
}

void FhirConfigSectionState::chooseIcdMode(int index) {
  if (index < 0 || index >= static_cast<int>(kIcdDescriptionModes.entries.size())) return;
  const IcdDescriptionMode mode = kIcdDescriptionModes.entries[index].value;
  saveSetting([mode](T2medConfiguration& section) { section.icdDescriptionMode = mode; });
}

void FhirConfigSectionState::saveKuerzel() {
  saveSetting([ebm = ebmKuerzel_.trimmed(),
               privat = privatKuerzel_.trimmed()](T2medConfiguration& section) {
    section.ebmKuerzel = ebm;
    section.privatKuerzel = privat;
  });
}

QCoro::Task<> FhirConfigSectionState::saveSetting(std::function<void(T2medConfiguration&)> update) {
  QPointer<FhirConfigSectionState> self(this);
  try {
    std::optional<ApiIntegrationConfiguration> config =
        co_await ApiIntegrationConfiguration::load(deps_.preferences);
    // In mode "api" a missing configuration means the active road's settings are gone; a new
    // one here would silently make this road active.
    if (!config && co_await HotkeyPreferences::loadAutomationMode(deps_.preferences) == kApiMode) {
      showMessage(strings().tr("export.configMissing"));
      co_return;
    }
    ApiIntegrationConfiguration next = config.value_or(ApiIntegrationConfiguration{});
    T2medConfiguration section = next.t2med.value_or(T2medConfiguration{});
    update(section);
    next.t2med = section;
    co_await ApiIntegrationConfiguration::save(deps_.preferences, next);
    deps_.scheduleBackup();
    if (!shown(self)) co_return;
    t2med_ = section;
    ebmKuerzel_ = section.ebmKuerzel;
    privatKuerzel_ = section.privatKuerzel;
    emit fieldsChanged();
    emit changed();
    showMessage(strings().tr("fhir.config.settingSaved"));
  } catch (const StorageError& error) {
    showSaveFailure(QStringLiteral("setting"), error);
  }
}

void FhirConfigSectionState::registerProtocol() {
  if (!registering_) runRegisterProtocol();
}

QCoro::Task<> FhirConfigSectionState::runRegisterProtocol() {
  QPointer<FhirConfigSectionState> self(this);
  registering_ = true;
  emit changed();
  const UrlProtocolStatus status = co_await deps_.registerProtocol();
  if (!shown(self)) co_return;
  protocolStatus_ = status;
  registering_ = false;
  emit changed();
  showMessage(status.registered ? strings().tr("fhir.config.registrationSuccess")
              : status.error && !status.error->isEmpty()
                  ? *status.error
                  : strings().tr("fhir.config.registrationFailed"));
}

bool FhirConfigSectionState::canTest() const {
  return !testing_ && deps_.t2medContexts.latestValid().has_value();
}

void FhirConfigSectionState::testConnection() {
  if (canTest()) runTestConnection();
}

QCoro::Task<> FhirConfigSectionState::runTestConnection() {
  QPointer<FhirConfigSectionState> self(this);
  const std::optional<T2medContext> context = deps_.t2medContexts.latestValid();
  if (!context) co_return;
  testing_ = true;
  emit changed();
  try {
    const std::optional<QString> key = co_await FhirSecrets::apiKey(deps_.secureStore);
    if (!key) {
      showMessage(strings().tr("fhir.error.apiKeyMissing"));
    } else {
      const std::optional<Json> patient =
          co_await FhirClient(deps_.clock, deps_.secureStore).searchPatient(*key, *context);
      if (shown(self))
        showMessage(strings().tr(patient ? QStringLiteral("fhir.config.connectionOk")
                                         : QStringLiteral("fhir.error.contextInvalid")));
    }
  } catch (const FhirException& error) {
    showMessage(error.message());
  } catch (...) {
    logWarning(QStringLiteral("FhirConfigSection: Test connection failed: ") +
               describeError(std::current_exception()));
    showMessage(strings().tr("fhir.config.connectionFailed"));
  }
  if (!shown(self)) co_return;
  testing_ = false;
  emit changed();
}

QVariantMap FhirConfigSectionState::contextRow() const {
  const std::optional<T2medContext>& context = deps_.t2medContexts.latest();
  if (!context) return row("none", strings().tr("fhir.config.waitingForT2med"));
  const QDateTime now = deps_.clock.now();
  if (context->isExpired(now)) return row("expired", strings().tr("fhir.config.contextExpired"));
  const qint64 age = fhirContextAgeMinutes(*context, now);
  const QString ageText =
      age < 1 ? strings().tr("fhir.config.contextJustNow")
              : translateWithParams(strings(), QStringLiteral("fhir.config.contextAgeMinutes"),
                                    {{QStringLiteral("minutes"), QString::number(age)}});
  const QString remaining = translateWithParams(
      strings(), QStringLiteral("fhir.config.contextExpiresIn"),
      {{QStringLiteral("minutes"), QString::number(fhirContextRemainingMinutes(*context, now))}});
  return row("valid", fhirContextTarget(*context) + QStringLiteral(" - ") + ageText +
                          QStringLiteral(" - ") + remaining);
}

QVariantMap FhirConfigSectionState::exportRow() const {
  const std::optional<FhirExportStatus>& status = deps_.fhirStatus.status();
  if (!status) return row("none", strings().tr("fhir.config.diagNoSend"));
  const QString time = status->time.toLocalTime().toString(QStringLiteral("HH:mm"));
  if (!status->success)
    return row("failed", time + QStringLiteral(" - ") + status->message, status->message);
  return row("success",
             time + QStringLiteral(" - ") +
                 translateWithParams(strings(), QStringLiteral("export.fhir.success"),
                                     {{QStringLiteral("count"),
                                       QString::number(status->resourceCount.value_or(0))}}));
}

void FhirConfigSectionState::copyExportMessage() const {
  const std::optional<FhirExportStatus>& status = deps_.fhirStatus.status();
  if (status && !status->success) copyPlainText(status->message);
}

}  // namespace tirva
