/*
 * Backs the FHIR settings card: it loads what is stored, writes edits back, registers the URL
 * protocol and tests the connection. The slots start static coroutines, and a busy flag each
 * refuses a second key save, registration or connection test while one runs. The coroutines hold a
 * `Self` guard, since the card can go during a wait, and fetch what they need afterwards from it
 * beforehand. The context and export rows are computed on each read from the shared dependencies,
 * so the timer and the status notifier only have to emit `changed()`.
 */
#include "app/integrations/fhir_config_section_state.h"

#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/connectors/fhir/fhir_address.h"
#include "app/connectors/fhir/fhir_export_status.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/core/app_strings.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/fhir_context_labels.h"
#include "app/integrations/fhir_test_send_state.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/clipboard_text.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

const QString kFhirApiMode = QStringLiteral("api");

// Only the failed export row passes a message; the other rows still carry the key, with an empty
// string.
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
  // Comes last because it runs at once up to its first wait, when the timer and the connections
  // above should already stand.
  initialize(this);
}

// Defined here because the header only forward-declares `ClockTimer`, and `unique_ptr` needs the
// complete type to delete it.
FhirConfigSectionState::~FhirConfigSectionState() = default;

// Ends both outside sources of `changed()` set up in the constructor and passes the disposal on to
// the test send. The null signal and slot cut every connection from the notifier to this object.
void FhirConfigSectionState::disposeState() {
  refresh_->stop();
  disconnect(&deps_.fhirStatus, nullptr, this, nullptr);
  testSend_->dispose();
}

QObject* FhirConfigSectionState::testSend() const {
  // The conversion to `QObject*` needs the complete class, which the header only forward-declares.
  return testSend_;
}

void FhirConfigSectionState::showMessage(Self self, const QString& text) {
  if (self) self->deps_.toasts.showToast(QStringLiteral("info"), text, kMessageMs);
}

void FhirConfigSectionState::showSaveFailure(Self self, const QString& what,
                                             const StorageError& error) {
  // Logged before the guard is tested, so a failed store leaves a trace even when the card is gone
  // and no toast can be shown.
  logWarning(QStringLiteral("FhirConfigSection: ") + what + QStringLiteral(" not stored: ") +
             error.message());
  if (self)
    self->deps_.toasts.showToast(
        QStringLiteral("error"),
        self->strings().tr("common.error") + QStringLiteral(": ") + error.message(), kMessageMs);
}

QCoro::Task<> FhirConfigSectionState::initialize(Self self) {
  const ApiIntegrationDependencies& deps = self->deps_;
  // Not awaited, so the check does not hold back the fields; its answer comes in through
  // `takeCheckedProtocol`.
  checkUrlProtocol(self, deps);
  std::optional<QString> key;
  std::optional<QString> host;
  // A secure store that cannot be read must not keep the card from opening: what was read before
  // the error is used, the rest counts as not stored. If the key read throws, the host is not
  // tried.
  try {
    key = co_await FhirSecrets::apiKey(deps.secureStore);
    host = co_await FhirSecrets::trustedHost(deps.secureStore);
  } catch (const StorageError& error) {
    logWarning(QStringLiteral("FhirConfigSection: secure store unreadable: ") + error.message());
  }
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(deps.preferences);
  if (!self) co_return;
  // Only the fact that a key exists is kept; the key itself ends with this coroutine.
  self->apiKeyStored_ = key.has_value();
  self->trustedHost_ = host.value_or(QString());
  self->t2med_ = config && config->t2med ? *config->t2med : T2medConfiguration{};
  // The edit fields are copies of their own, so typing does not alter `t2med_` until a save has
  // succeeded.
  self->ebmKuerzel_ = self->t2med_.ebmKuerzel;
  self->privatKuerzel_ = self->t2med_.privatKuerzel;
  self->loading_ = false;
  // The editable texts are bound to `fieldsChanged`, everything else to `changed`, so a load has
  // to emit both.
  emit self->fieldsChanged();
  emit self->changed();
}

void FhirConfigSectionState::takeCheckedProtocol(const UrlProtocolStatus& protocol) {
  // From here on `protocolChecked` is true, also when the answer is that the protocol is not
  // registered.
  protocolStatus_ = protocol;
  emit changed();
}

void FhirConfigSectionState::saveApiKey(const QString& apiKey) {
  // `savingApiKey_` is set before the first wait, so a second press cannot start a save beside the
  // running one.
  if (!savingApiKey_) storeApiKey(this, apiKey);
}

QCoro::Task<> FhirConfigSectionState::storeApiKey(Self self, QString apiKey) {
  // The key goes only to this address: one that cannot be read would refuse every link.
  if (!self->trustedHost_.trimmed().isEmpty() && !savedFhirAddress(self->trustedHost_)) {
    if (self)
      self->deps_.toasts.showToast(QStringLiteral("error"),
                                   self->strings().tr("fhir.config.trustedHostInvalid"),
                                   kMessageMs);
    // Leaves before anything is written, so a new key is not stored beside an unreadable host. A
    // blank host passes the check above and is stored.
    co_return;
  }
  SecureStore& store = self->deps_.secureStore;
  // Copied before the waits, so the host that was checked is the one stored even if the field is
  // edited meanwhile.
  const QString trustedHost = self->trustedHost_;
  self->savingApiKey_ = true;
  emit self->changed();
  try {
    // A key of only spaces counts as empty too, which lets the host be changed without typing the
    // key again.
    if (!apiKey.trimmed().isEmpty()) co_await FhirSecrets::saveApiKey(store, apiKey);
    co_await FhirSecrets::saveTrustedHost(store, trustedHost);
    // Read back because a blank input says nothing about the store: the flag is then true only if
    // a key was stored earlier.
    const std::optional<QString> stored = co_await FhirSecrets::apiKey(store);
    if (self) {
      self->apiKeyStored_ = stored.has_value();
      // Trims the field as it stands now instead of putting the copy back, so text typed during
      // the save is kept.
      self->trustedHost_ = self->trustedHost_.trimmed();
      emit self->fieldsChanged();
      emit self->apiKeySaved();
      showMessage(self, self->strings().tr("fhir.config.apiKeySaved"));
    }
  } catch (const StorageError& error) {
    // The fields keep their text, so the practice can simply press Save again.
    showSaveFailure(self, QStringLiteral("credentials"), error);
  }
  // Reached after success and failure alike; a flag left set would make `saveApiKey` ignore every
  // later press.
  if (!self) co_return;
  self->savingApiKey_ = false;
  emit self->changed();
}

void FhirConfigSectionState::chooseIcdMode(int index) {
  // The index counts in the order of `entries`, while `icdMode` answers the enum's numeric value.
  // The two orders must agree, or the page would show another mode than the one chosen.
  if (index < 0 || index >= static_cast<int>(kIcdDescriptionModes.entries.size())) return;
  const IcdDescriptionMode mode = kIcdDescriptionModes.entries[index].value;
  saveSetting(this, [mode](T2medConfiguration& section) { section.icdDescriptionMode = mode; });
}

void FhirConfigSectionState::saveKuerzel() {
  // The trimmed texts are captured by value because the update runs only after the configuration
  // has been loaded: " ab " is stored as "ab", whatever the field holds by then.
  saveSetting(this, [ebm = ebmKuerzel_.trimmed(),
                     privat = privatKuerzel_.trimmed()](T2medConfiguration& section) {
    section.ebmKuerzel = ebm;
    section.privatKuerzel = privat;
  });
}

QCoro::Task<> FhirConfigSectionState::saveSetting(Self self,
                                                  std::function<void(T2medConfiguration&)> update) {
  const ApiIntegrationDependencies& deps = self->deps_;
  try {
    // Loaded anew instead of written from `t2med_`, so the other sections and settings stored
    // elsewhere since the card opened are kept.
    std::optional<ApiIntegrationConfiguration> config =
        co_await ApiIntegrationConfiguration::load(deps.preferences);
    // In mode "api" a missing configuration means the active road's settings are gone; a new
    // one here would silently make this road active.
    if (!config &&
        co_await HotkeyPreferences::loadAutomationMode(deps.preferences) == kFhirApiMode) {
      if (self) showMessage(self, self->strings().tr("export.configMissing"));
      co_return;
    }
    ApiIntegrationConfiguration next = config.value_or(ApiIntegrationConfiguration{});
    T2medConfiguration section = next.t2med.value_or(T2medConfiguration{});
    update(section);
    next.t2med = section;
    co_await ApiIntegrationConfiguration::save(deps.preferences, next);
    // Runs before the guard is tested: the setting is stored and its backup scheduled even when
    // the card was closed meanwhile.
    deps.scheduleBackup();
    if (!self) co_return;
    // Taken over only after the save went through, so after a failed one `t2med_` still holds the
    // earlier values.
    self->t2med_ = section;
    self->ebmKuerzel_ = section.ebmKuerzel;
    self->privatKuerzel_ = section.privatKuerzel;
    emit self->fieldsChanged();
    emit self->changed();
    showMessage(self, self->strings().tr("fhir.config.settingSaved"));
  } catch (const StorageError& error) {
    showSaveFailure(self, QStringLiteral("setting"), error);
  }
}

void FhirConfigSectionState::registerProtocol() {
  if (!registering_) runRegisterProtocol(this);
}

QCoro::Task<> FhirConfigSectionState::runRegisterProtocol(Self self) {
  self->registering_ = true;
  emit self->changed();
  const UrlProtocolStatus status = co_await self->deps_.registerProtocol();
  if (!self) co_return;
  // Replaces whatever the check at opening found, so the card shows the outcome of this
  // registration.
  self->protocolStatus_ = status;
  self->registering_ = false;
  emit self->changed();
  // Success comes first, then the error text of the registration if it has one, then a general
  // message. An error that is present but empty falls through to the general one.
  showMessage(self, status.registered ? self->strings().tr("fhir.config.registrationSuccess")
                    : status.error && !status.error->isEmpty()
                        ? *status.error
                        : self->strings().tr("fhir.config.registrationFailed"));
}

bool FhirConfigSectionState::canTest() const {
  // The answer can turn false by the mere passing of time, so the page relies on the refresh timer
  // to read it again.
  return !testing_ && deps_.t2medContexts.latestValid().has_value();
}

void FhirConfigSectionState::testConnection() {
  if (canTest()) runTestConnection(this);
}

QCoro::Task<> FhirConfigSectionState::runTestConnection(Self self) {
  const ApiIntegrationDependencies& deps = self->deps_;
  // A copy taken before the waits: the messages below can be looked up without the guard, and
  // `showMessage` drops them if the card is gone.
  const AppStrings texts = self->strings();
  // Held as a copy, so the whole test uses one context even if a newer one arrives. Without one it
  // leaves before `testing_` is set, and nothing needs a reset.
  const std::optional<T2medContext> context = deps.t2medContexts.latestValid();
  if (!context) co_return;
  self->testing_ = true;
  emit self->changed();
  try {
    const std::optional<QString> key = co_await FhirSecrets::apiKey(deps.secureStore);
    if (!key) {
      showMessage(self, texts.tr("fhir.error.apiKeyMissing"));
    } else {
      const std::optional<Json> patient =
          co_await FhirClient(deps.clock, deps.secureStore).searchPatient(*key, *context);
      // A call that succeeds but finds no patient is reported as an invalid context, not as a
      // failed connection.
      showMessage(self, texts.tr(patient ? QStringLiteral("fhir.config.connectionOk")
                                         : QStringLiteral("fhir.error.contextInvalid")));
    }
  } catch (const FhirException& error) {
    // The message of a `FhirException` is shown as it is; any other failure goes to the log in
    // detail and to the user only as a general text.
    showMessage(self, error.message());
  } catch (...) {
    logWarning(QStringLiteral("FhirConfigSection: Test connection failed: ") +
               describeError(std::current_exception()));
    showMessage(self, texts.tr("fhir.config.connectionFailed"));
  }
  if (!self) co_return;
  self->testing_ = false;
  emit self->changed();
}

QVariantMap FhirConfigSectionState::contextRow() const {
  // Reads `latest` and not `latestValid`, so an expired context can be told apart from none having
  // arrived.
  const std::optional<T2medContext>& context = deps_.t2medContexts.latest();
  if (!context) return row("none", strings().tr("fhir.config.waitingForT2med"));
  // One reading of the clock serves the expiry test, the age and the remaining minutes, so the
  // three agree within a row.
  const QDateTime now = deps_.clock.now();
  if (context->isExpired(now)) return row("expired", strings().tr("fhir.config.contextExpired"));
  const qint64 age = fhirContextAgeMinutes(*context, now);
  // An age of 0 minutes reads as "just now", an age of 5 fills the minutes text with 5.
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
  // Local time without a date, for example "14:05".
  const QString time = status->time.toLocalTime().toString(QStringLiteral("HH:mm"));
  // The message goes in twice: behind the time in the text, and alone for use without the time.
  if (!status->success)
    return row("failed", time + QStringLiteral(" - ") + status->message, status->message);
  // A success without a resource count is shown as 0.
  return row("success",
             time + QStringLiteral(" - ") +
                 translateWithParams(strings(), QStringLiteral("export.fhir.success"),
                                     {{QStringLiteral("count"),
                                       QString::number(status->resourceCount.value_or(0))}}));
}

void FhirConfigSectionState::copyExportMessage() const {
  // Looks at the status at the moment of the call, so if a success has replaced the failure,
  // nothing is copied.
  const std::optional<FhirExportStatus>& status = deps_.fhirStatus.status();
  if (status && !status->success) copyPlainText(status->message);
}

}  // namespace tirva
