/*
 * Writes the mapped form fields into the connected browser tab and counts the send as done only
 * when no field failed. One method runs the whole sequence: load the preset, compare the tab's
 * address, click, filter the form, select values, compare the address again, then fill the primary
 * fields and after them the additional tabs. The field results become statuses whose failures
 * decide the outcome. A set of patient ids survives between sends and makes the filler read fields
 * first after an incomplete one.
 */
#include "app/sendflow/browser_send_route.h"

#include "app/automation/insurance_billing_filter.h"
#include "app/config/cdp_automation_config.h"
#include "app/config/cdp_configuration.h"
#include "app/connectors/browser/cdp_filler.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/browser_send_values.h"
#include "app/consultation/send/send_control_state.h"
#include "app/core/app_strings.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/form/icd_provenance.h"
#include "app/ui/target_guard.h"

namespace tirva {

namespace {

const QString kBrowserSendPrefix = QStringLiteral("📤 [CDP] ");

Json targetsOf(const BrowserFieldValues& values) {
  Json targets = Json::object();
  for (auto it = values.begin(); it != values.end(); ++it)
    targets[it.key().toStdString()] = it->toJson();
  return targets;
}

}  // namespace

// The request is taken by value, so the coroutine keeps its own copy of the address and browser
// handle while it waits.
QCoro::Task<bool> BrowserSendRoute::stillShowsRecord(RouteRequest request) {
  if (!request.binding.tabAddress) co_return true;  // nothing was read to compare with
  const std::optional<QString> now = co_await request.browser->currentUrl();
  // The address is fetched beforehand because the guard's callback returns at once and cannot wait
  // for the browser. The callback refers to a local, which is fine as the guard ends with this
  // method.
  const TargetGuard<QString> record(QStringLiteral("Browser send"), *request.binding.tabAddress,
                                    [&now] { return now; });
  co_return static_cast<bool>(record);
}

// The log line is written in any case; the message bar belongs to the page and is used only while
// the guard holds.
void BrowserSendRoute::refuseMovedTab(const StateGuard<ConversationPageState>& page) const {
  logWarning(kBrowserSendPrefix + QStringLiteral("The tab shows another record - nothing filled"));
  if (page)
    page->messageBar().show(
        refuseMovedTarget(QStringLiteral("Browser send"), AppStrings::of(&services_.language)),
        QStringLiteral("error"), kFailureDuration);
}

QCoro::Task<RouteOutcome> BrowserSendRoute::send(RouteRequest request) {
  const StateGuard<ConversationPageState> page = request.page;
  const QString patientId = page->patientId();
  // Read before this send changes the set, so it tells how earlier sends of the patient ended.
  const bool readFirst = partiallySent_.contains(patientId);
  bool wrote = false;
  logInfo(kBrowserSendPrefix + QStringLiteral("Starting CDP browser sending..."));
  try {
    // Thrown instead of returned, so that the catch below shows the doctor the same kind of error
    // message as for other failures.
    if (!request.browser || !request.cdpFieldMappings)
      throw TirvaError(QStringLiteral("CDP connection or field mappings not available"));
    CdpFiller filler(*request.browser, services_.clock);
    std::optional<CdpAutomationConfig> config;
    // Without a stored preset the send goes on with append mode, no clicks and no additional tabs.
    // A preset that is stored but unreadable stops the send, so these defaults never silently
    // replace it.
    if (const std::optional<QString> stored =
            co_await services_.preferences.getString(CdpConfiguration::kPresetConfigurationKey)) {
      const std::optional<Json> json = parseJson(stored->toUtf8());
      if (!json) throw TirvaError(QStringLiteral("The browser preset configuration is not JSON"));
      config = CdpAutomationConfig::fromJson(*json);
    }
    const CDPWriteMode mode = config ? config->writeMode : CDPWriteMode::append;
    // Checked before the clicks as well as before the fill, since the clicks too would land in the
    // wrong record.
    if (!co_await stillShowsRecord(request)) {
      refuseMovedTab(page);
      co_return RouteOutcome::notSent();
    }
    if (config && !config->preSendActions.isEmpty()) {
      logInfo(
          kBrowserSendPrefix +
          QStringLiteral("Executing %1 pre-send actions...").arg(config->preSendActions.size()));
      const bool clicked = co_await filler.runPreSendActions(config->preSendActions);
      // Failed clicks do not stop the send; whether it counts is decided by the field results
      // alone.
      if (!clicked) logWarning(kBrowserSendPrefix + QStringLiteral("Pre-send actions failed"));
    }
    if (!page.alive()) co_return RouteOutcome::notSent();
    // A copy, so the patient type and gender used for filtering and selecting come from the same
    // moment.
    const ConversationUiState ui = page->ui().state();
    // Every patient type other than privat is filtered as "GKV".
    const bool privat = ui.patientType == PatientType::privat;
    const PatientFormData form = applyInsuranceBillingFilter(
        request.form, privat ? QStringLiteral("Privat") : QStringLiteral("GKV"),
        request.binding.icdProvenance);
    const BrowserFieldValues values =
        selectBrowserValues(*request.cdpFieldMappings, form, ui.patientType,
                            patientGenderFromText(ui.patientGender.value_or(QString())));
    // Must be an error: with nothing to write there would be no failed field, and the send would
    // pass as complete.
    if (values.isEmpty())
      throw TirvaError(
          QStringLiteral("No fields to send - check CDP field mappings configuration"));
    // A set, so a key named by several steps is held once.
    QSet<QString> tabKeys;
    const QList<CdpAdditionalTabStep> steps =
        config ? config->additionalTabSteps.value_or(QList<CdpAdditionalTabStep>())
               : QList<CdpAdditionalTabStep>();
    for (const CdpAdditionalTabStep& step : steps)
      for (const QString& key : step.fieldKeys) tabKeys.insert(key);
    const BrowserFieldValues tabValues = additionalTabValues(values, tabKeys);
    logInfo(kBrowserSendPrefix +
            QStringLiteral("Sending %1 primary fields, %2 additional tab fields")
                .arg(values.size())
                .arg(tabValues.size()));
    if (readFirst)
      logInfo(kBrowserSendPrefix +
              QStringLiteral("Earlier send was incomplete - reading fields first"));
    // The pre-send actions may have moved the tab; the fill goes only into the confirmed record.
    if (!co_await stillShowsRecord(request) || !page.alive()) {
      refuseMovedTab(page);
      co_return RouteOutcome::notSent();
    }
    // Set before the call, because a fill that throws midway may already have changed fields. The
    // catch then marks the patient for reading first, whereas an error before this point leaves
    // the set as it was.
    wrote = true;
    CdpFieldResults results =
        co_await filler.setFieldsWithVerification(targetsOf(values), mode, 2, readFirst);
    // The second pass needs all of it: values for the tabs, the preset's switch for duplicate
    // fields and at least one step.
    if (!tabValues.isEmpty() && config && config->fillDuplicateFields && !steps.isEmpty()) {
      logInfo(kBrowserSendPrefix + QStringLiteral("Filling additional tabs..."));
      const CdpFieldResults onTabs =
          co_await filler.fillAdditionalTabs(targetsOf(tabValues), steps, mode, readFirst);
      for (auto it = onTabs.begin(); it != onTabs.end(); ++it) results.insert(it.key(), *it);
    }
    BrowserFieldStatuses statuses;
    for (auto it = results.begin(); it != results.end(); ++it)
      statuses.insert(it.key(), browserFieldStatus(it->toJson()));
    const int succeeded = browserSuccessCount(statuses);
    // With 6 statuses and 4 successes this is 2, which marks the patient and leaves the send open.
    const int failed = static_cast<int>(statuses.size()) - succeeded;
    if (failed > 0) {
      // Recorded even when the screen has closed, since the half-filled record outlives it.
      partiallySent_.insert(patientId);
      if (page)
        page->send().notices().showMessageWith(
            QStringLiteral("warning"), QStringLiteral("cdp.fieldsNotSent"),
            {{QStringLiteral("count"), QString::number(failed)}}, kFailureDuration);
      logWarning(kBrowserSendPrefix +
                 QStringLiteral("Operation completed with issues: %1 successful, %2 "
                                "failed (%3)")
                     .arg(succeeded)
                     .arg(failed)
                     .arg(browserFieldFailures(statuses).join(QStringLiteral("; "))));
      co_return RouteOutcome::notSent();
    }
    // Only a complete send clears the mark; the early returns above leave it in place.
    partiallySent_.remove(patientId);
    RouteOutcome outcome;
    outcome.showSuccess = [page, succeeded] {
      if (page) page->send().notices().showBrowserSuccess(succeeded);
    };
    co_return outcome;
  } catch (...) {
    const QString error = describeError(std::current_exception());
    if (wrote) partiallySent_.insert(patientId);
    logWarning(kBrowserSendPrefix + QStringLiteral("Error executing CDP sending: ") + error);
    if (page)
      page->send().notices().showMessageWith(QStringLiteral("error"),
                                             QStringLiteral("cdp.sendFailed"),
                                             {{QStringLiteral("error"), error}}, kFailureDuration);
  }
  co_return RouteOutcome::notSent();
}

}  // namespace tirva
