/*
 * Allows plain HTTP once for an already stored practice-network address, and keeps a notice about
 * it until it is dismissed. carryOverLanPlainHttp changes the settings and records the address;
 * lanPlainHttpNotice then answers that address while it is still the configured one. A stored
 * marker keeps the carry-over from running again after it has completed.
 */
#include "app/config/lan_plain_http_carry_over.h"

#include "app/config/api_integration_configuration.h"
#include "app/connectors/shared/host_classes.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

#include <QUrl>

namespace tirva {

namespace {

bool plainHttpToThePracticeNetwork(const QString& baseUrl) {
  const QUrl url(baseUrl.trimmed());
  return sendsPlainHttpToAnotherComputer(url) && isLanHost(url.host());
}

}  // namespace

QCoro::Task<bool> carryOverLanPlainHttp(PreferencesStore& preferences) {
  try {
    // An unset marker is an empty optional, which is not equal to true, so the first run goes on.
    if (co_await preferences.getBool(kLanPlainHttpCarriedOverKey) == true) co_return false;
    const bool stored = co_await preferences.contains(ApiIntegrationConfiguration::kPreferenceKey);
    std::optional<ApiIntegrationConfiguration> config =
        co_await ApiIntegrationConfiguration::load(preferences);
    // Unreadable settings are carried over once they read again.
    if (stored && !config) co_return false;
    bool carried = false;
    // A connection that already allows plain HTTP is left alone and gets no notice.
    if (config && config->duria && !config->duria->allowInsecureTransport &&
        plainHttpToThePracticeNetwork(config->duria->baseUrl)) {
      config->duria->allowInsecureTransport = true;
      co_await ApiIntegrationConfiguration::save(preferences, *config);
      co_await preferences.setString(kLanPlainHttpNoticeKey, config->duria->baseUrl.trimmed());
      logInfo(
          QStringLiteral("[DURIA] Plain HTTP to the stored practice-network address carried "
                         "over as allowed"));
      carried = true;
    }
    // Set last, and also when there was nothing to carry over. An error further up skips it, so
    // the next call tries again; once it is set, an address entered later is not allowed
    // automatically.
    co_await preferences.setBool(kLanPlainHttpCarriedOverKey, true);
    co_return carried;
  } catch (...) {
    logWarning(QStringLiteral("[DURIA] Plain-HTTP carry-over not done: ") +
               describeError(std::current_exception()));
    co_return false;
  }
}

QCoro::Task<std::optional<QString>> lanPlainHttpNotice(PreferencesStore& preferences,
                                                       QString storedBaseUrl) {
  const std::optional<QString> address = co_await preferences.getString(kLanPlainHttpNoticeKey);
  // Both sides are trimmed, so surrounding spaces do not hide the notice, while a changed address
  // does. Errors of the store reach the caller here, unlike in the carry-over.
  if (!address || *address != storedBaseUrl.trimmed()) co_return std::nullopt;
  co_return address;
}

QCoro::Task<> dismissLanPlainHttpNotice(PreferencesStore& preferences) {
  co_await preferences.remove(kLanPlainHttpNoticeKey);
}

}  // namespace tirva
