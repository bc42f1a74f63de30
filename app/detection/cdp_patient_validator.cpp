/*
 * Reads a patient's name and e-mail address from the browser tab that shows the record, with
 * selectors and a URL part taken from the preferences. Both extractions load their settings,
 * obtain a client on the right tab through connectedClient and then query the page; the e-mail may
 * also need a switch to another tab and back, which readEmail does. A missing setting, a lost
 * connection or an exception ends in a log line or an empty result, not in an error for the
 * caller. The client is shared and can be destroyed during an await, so it is held in a QPointer
 * and tested again after suspensions.
 */
#include "app/detection/cdp_patient_validator.h"

#include "app/config/cdp_automation_config.h"
#include "app/config/cdp_configuration.h"
#include "app/config/config_json_fields.h"
#include "app/detection/active_cdp_connection.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_page_scripts.h"
#include "app/platform/browser/cdp_tab_address.h"
#include "app/platform/storage/preferences_store.h"

#include <QPointer>

namespace tirva {

namespace {

// Blank text counts as not filled. Only the test trims: callers return the value with its
// surrounding blanks.
bool isFilled(const std::optional<QString>& text) {
  return text && !text->trimmed().isEmpty();
}

// A marker text stands for a broken selector or an unreadable field, never for a value.
std::optional<QString> withoutMarker(const std::optional<QString>& value) {
  if (value == cdp_scripts::kInvalidSelectorMarker) {
    logError(
        QStringLiteral("[CDP_PATIENT_VALIDATOR] Configuration error: the email selector is "
                       "not a valid CSS selector"));
    return std::nullopt;
  }
  if (value == cdp_scripts::kEditablePendingMarker) {
    logError(
        QStringLiteral("[CDP_PATIENT_VALIDATOR] Configuration error: the email field is an "
                       "inline-editable field without a readable value"));
    return std::nullopt;
  }
  // An absent value equals neither marker and passes through unchanged.
  return value;
}

}  // namespace

CdpPatientValidator::CdpPatientValidator(PreferencesStore& preferences,
                                         ActiveCdpConnection& connection, Clock& clock)
    : preferences_(preferences), connection_(connection), clock_(clock) {}

// A missing list, an empty list and a failed read all answer false, so the caller needs no error
// handling of its own.
QCoro::Task<bool> CdpPatientValidator::hasNameSelectors() {
  try {
    const std::optional<QStringList> selectors =
        co_await preferences_.getStringList(CdpConfiguration::kPatientNameSelectorsKey);
    co_return selectors && !selectors->isEmpty();
  } catch (...) {
    logWarning(QStringLiteral("[CDP_PATIENT_VALIDATOR] Could not read the name selectors: ") +
               describeError(std::current_exception()));
    co_return false;
  }
}

// Reuses the open connection only while its tab still shows the record; otherwise it connects
// anew. `urlPart` is taken by value because it is needed again after the first await.
QCoro::Task<CdpClient*> CdpPatientValidator::connectedClient(QString urlPart) {
  QPointer<CdpClient> client(connection_.client());
  if (!client) co_return nullptr;
  if (client->isConnected()) {
    // Being connected is not enough: the user may have moved the tab to another page since the
    // last read. An address that cannot be read counts as a mismatch and leads to a reconnect.
    const std::optional<QString> address = co_await client->currentUrl();
    if (!client) co_return nullptr;
    if (address && tabShowsRecord(urlPart, *address)) co_return client.data();
    logInfo(QStringLiteral(
        "[CDP_PATIENT_VALIDATOR] The connected tab no longer shows the record, reconnecting"));
  }
  logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Connecting to browser tab: ") +
          redacted(urlPart));
  const bool connected = co_await client->connectToTab(urlPart);
  // The pointer is tested as well as the result, since the client may be gone by the time the
  // connection attempt has finished.
  if (!client || !connected) {
    logWarning(QStringLiteral("[CDP_PATIENT_VALIDATOR] Failed to connect to browser tab"));
    co_return nullptr;
  }
  logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Successfully connected to browser"));
  co_return client.data();
}

// Answers the name exactly as the page read returned it, or nothing when a setting is missing or
// the fields are blank.
QCoro::Task<std::optional<QString>> CdpPatientValidator::extractPatientName() {
  try {
    logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Starting patient name extraction"));
    if (!connection_.client()) {
      logWarning(QStringLiteral("[CDP_PATIENT_VALIDATOR] Services not initialized"));
      co_return std::nullopt;
    }
    const QString urlPart =
        (co_await preferences_.getString(CdpConfiguration::kEmrUrlKey)).value_or(QString());
    if (urlPart.isEmpty()) {
      logWarning(QStringLiteral("[CDP_PATIENT_VALIDATOR] No EMR URL configured"));
      co_return std::nullopt;
    }
    // Kept as a QPointer because two more preference reads suspend before the client is used.
    QPointer<CdpClient> client(co_await connectedClient(urlPart));
    if (!client) co_return std::nullopt;
    const QStringList selectors =
        (co_await preferences_.getStringList(CdpConfiguration::kPatientNameSelectorsKey))
            .value_or(QStringList());
    if (selectors.isEmpty()) {
      logWarning(QStringLiteral("[CDP_PATIENT_VALIDATOR] No patient name selectors configured"));
      co_return std::nullopt;
    }
    // Only a missing separator becomes a single blank; a stored empty one is kept and joins the
    // fields directly.
    const QString separator =
        (co_await preferences_.getString(CdpConfiguration::kPatientNameSeparatorKey))
            .value_or(QStringLiteral(" "));
    logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Using selectors: ") +
            selectors.join(QStringLiteral(", ")));
    logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Using separator: \"") + separator + u'"');
    if (!client) co_return std::nullopt;
    const std::optional<QString> name =
        co_await client->readPatientNameFields(selectors, separator);
    if (isFilled(name)) {
      logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Patient name found: ") + redacted(*name));
      co_return name;
    }
    logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] No patient name found"));
  } catch (...) {
    logError(QStringLiteral("[CDP_PATIENT_VALIDATOR] Error extracting patient name: ") +
             describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

// The preset and its selector are checked before connectedClient is called, so without an e-mail
// selector the browser is not touched.
QCoro::Task<std::optional<QString>> CdpPatientValidator::extractPatientEmail() {
  try {
    logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Starting patient email extraction"));
    if (!connection_.client()) {
      logWarning(QStringLiteral("[CDP_PATIENT_VALIDATOR] Services not initialized"));
      co_return std::nullopt;
    }
    const std::optional<QString> presetText =
        co_await preferences_.getString(CdpConfiguration::kPresetConfigurationKey);
    if (!presetText) {
      logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] No preset configuration found"));
      co_return std::nullopt;
    }
    const CdpAutomationConfig preset = CdpAutomationConfig::fromJson(config_json::decodeObjectText(
        presetText->toUtf8(), QStringLiteral("cdp_preset_configuration")));
    const QString selector = preset.emailSelector.value_or(QString());
    if (selector.isEmpty()) {
      logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] No email selector configured"));
      co_return std::nullopt;
    }
    const QString urlPart =
        (co_await preferences_.getString(CdpConfiguration::kEmrUrlKey)).value_or(QString());
    if (urlPart.isEmpty()) co_return std::nullopt;
    // A raw pointer is enough here: nothing suspends between the check and readEmail, which guards
    // the client itself.
    CdpClient* client = co_await connectedClient(urlPart);
    if (!client) co_return std::nullopt;
    const std::optional<QString> read = co_await readEmail(
        *client, selector, preset.emailTabClickSelector, preset.returnTabClickSelector);
    // Must come before isFilled: a marker is non-empty text and would otherwise be returned as the
    // address.
    const std::optional<QString> email = withoutMarker(read);
    if (isFilled(email)) {
      logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Email found: ") + redacted(*email));
      co_return email;
    }
    logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] No email found"));
  } catch (...) {
    logError(QStringLiteral("[CDP_PATIENT_VALIDATOR] Error extracting email: ") +
             describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

// The selectors are passed by value so that they live in the coroutine across its awaits; the
// client comes by reference and is therefore watched through a QPointer.
QCoro::Task<std::optional<QString>> CdpPatientValidator::readEmail(
    CdpClient& connected, QString selector, std::optional<QString> emailTab,
    std::optional<QString> returnTab) {
  QPointer<CdpClient> client(&connected);
  Clock& clock = clock_;
  if (emailTab && !emailTab->isEmpty()) {
    logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Navigating to email tab: ") + *emailTab);
    if (!co_await client->clickTarget(*emailTab)) {
      logWarning(QStringLiteral("[CDP_PATIENT_VALIDATOR] Failed to click email tab"));
      co_return std::nullopt;
    }
    // Gives the page time to show the tab before its field is read.
    co_await clock.sleep(kTabSwitchWait);
    if (!client) co_return std::nullopt;
  }
  logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Reading email from: ") + selector);
  std::optional<QString> email;
  // co_await is not allowed inside a catch block, so the exception is stored here, the way back is
  // taken, and only then is it thrown again.
  std::exception_ptr failure;
  Json selectors = Json::object();
  // The key must match the one looked up in the result below.
  selectors["email"] = selector;
  try {
    const CdpFieldValues values = co_await client->readSelectors(selectors);
    email = values.value(QStringLiteral("email"));
  } catch (...) {
    failure = std::current_exception();
  }
  // Back to the record's own tab also after a failed read, so the doctor sees the patient.
  if (returnTab && !returnTab->isEmpty() && client) {
    logInfo(QStringLiteral("[CDP_PATIENT_VALIDATOR] Navigating back: ") + *returnTab);
    // The click's result is ignored: failing to go back does not discard an address already read.
    co_await client->clickTarget(*returnTab);
    co_await clock.sleep(kTabSwitchWait);
  }
  // Ends up in the catch of extractPatientEmail, which logs it and answers nothing.
  if (failure) std::rethrow_exception(failure);
  co_return email;
}

}  // namespace tirva
