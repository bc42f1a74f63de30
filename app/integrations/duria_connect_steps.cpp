/*
 * Carries a connect from the card's form to an active road in separate coroutines: settings are
 * stored, the login is stored and completed, the login is tried, and the road is switched on. They
 * share no state beyond the stores they write, so the order is the caller's to keep. In
 * particular, `activateDuria` doesn't check for a login itself and belongs after `logInToDuria`
 * has returned without throwing.
 */
#include "app/integrations/duria_connect_steps.h"

#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/duria_section_store.h"
#include "app/integrations/duria_system.h"
#include "app/platform/base/errors.h"
#include "app/platform/storage/secure_store.h"

#include <functional>

namespace tirva {

namespace {

const QString kDuriaApiMode = QStringLiteral("api");

}  // namespace

// Works on a copy of `section`, so fields the form doesn't name, such as `praxis`,
// `practicionerId` and `availablePractitioners`, keep their stored values.
DuriaConfiguration withDuriaForm(const DuriaConfiguration& form, DuriaConfiguration section) {
  section.baseUrl = form.baseUrl;
  section.applicationId = form.applicationId;
  section.allowInsecureTransport = form.allowInsecureTransport;
  section.textEncoding = form.textEncoding;
  return section;
}

QCoro::Task<> storeDuriaForm(const ApiIntegrationDependencies& deps, DuriaConfiguration form,
                             QString practitionerId) {
  // The references point at this coroutine's own parameters, which stay alive in its frame until
  // the awaited store has finished.
  const std::function<void(DuriaConfiguration&)> takeForm =
      [&form, &practitionerId](DuriaConfiguration& section) {
        section = withDuriaForm(form, section);
        section.praxis = kDuriaPraxis;
        section.practicionerId = practitionerId;
      };
  co_await storeDuriaSection(deps, takeForm);
}

QCoro::Task<std::optional<DuriaCredentials>> storeDuriaLogin(SecureStore& secrets,
                                                             QString typedUser, QString password) {
  if (!typedUser.isEmpty()) co_await secrets.write(DuriaClient::kUsernameKey, typedUser);
  if (!password.isEmpty()) co_await secrets.write(DuriaClient::kPasswordKey, password);
  // Read after the writes, to fill whichever part was not typed. With user "u2" typed, no password
  // typed and "p1" stored, the login becomes "u2" with "p1".
  const std::optional<DuriaCredentials> stored = co_await DuriaCredentials::stored(secrets);
  DuriaCredentials login{typedUser, password};
  if (stored && login.username.isEmpty()) login.username = stored->username;
  if (stored && login.password.isEmpty()) login.password = stored->password;
  if (login.username.isEmpty() || login.password.isEmpty()) co_return std::nullopt;
  co_return login;
}

QCoro::Task<> logInToDuria(const ApiIntegrationDependencies& deps, DuriaConfiguration form,
                           DuriaCredentials login) {
  // Built from the passed form, not from the stored section, so the attempt tests exactly those
  // settings.
  DuriaClient client(DuriaClientSettings::of(form), deps.secureStore, deps.clock);
  co_await client.login(login.username, login.password);
}

QCoro::Task<UrlProtocolStatus> activateDuria(const ApiIntegrationDependencies& deps) {
  const std::function<void(ApiIntegrationConfiguration&)> activate =
      [](ApiIntegrationConfiguration& config) { config.activeProvider = ApiProvider::duria; };
  co_await storeApiIntegration(deps, activate);
  // A false result becomes an exception here, which skips the watcher reload and the protocol
  // registration. The provider stored just before stays stored.
  if (!co_await HotkeyPreferences::saveAutomationMode(deps.preferences, kDuriaApiMode))
    throw StorageError(QStringLiteral("automation mode not stored"));
  co_await deps.reloadImportWatcher();
  co_return co_await deps.registerProtocol();
}

}  // namespace tirva
