/*
 * Writes texts into the fields of a browser page, reads them back and repeats the writes that
 * failed. `setFieldsWithVerification` and `fillAdditionalTabs` both go through `attempt`, which
 * writes, waits, verifies and calls itself for the failed fields. Targets and results share their
 * keys, so each later result replaces the earlier one of its field. The client has to be connected
 * beforehand. Failures inside `attempt` become results, whereas `setFields`, `verifyFields` and
 * `discoverFields` log them and throw on.
 */
#include "app/connectors/browser/cdp_filler.h"

#include "app/connectors/browser/cdp_fill_programs.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/browser/cdp_page_scripts.h"

#include <QRegularExpression>

#include <algorithm>

namespace tirva {

namespace {

const QString kNotConnected = QStringLiteral("Not connected to any tab. Connect first.");
const QString kUnexpectedResult = QStringLiteral("Unexpected result type from evaluation");

QString textOf(const Json& object, const char* key) {
  // A missing key, a value that is not text and an `object` that is no JSON object all read as
  // empty text, so callers need no type checks.
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<QString>() : QString();
}

// What a read-back may compare: the selectors of each target, never its value.
Json readRequest(const Json& targets) {
  Json request = Json::object();
  for (const auto& [key, target] : targets.items()) {
    // A target without a selector cannot be looked up. `verifyFields` then gives it no entry,
    // which `attempt` counts as not verified.
    if (!target.is_object() || !target.contains("selector")) continue;
    Json selectors = {{"selector", target["selector"]}};
    if (target.contains("stableSelector")) selectors["stableSelector"] = target["stableSelector"];
    request[key] = selectors;
  }
  return request;
}

Json only(const Json& targets, const QStringList& keys) {
  Json chosen = Json::object();
  // Keys without a target are ignored, so a tab step may list fields that have nothing to write;
  // the answer can be empty.
  for (const auto& [key, target] : targets.items())
    if (keys.contains(QString::fromStdString(key))) chosen[key] = target;
  return chosen;
}

// How a field read back compares with the text written into it. An inline-editable
// ("x-editable") field may still be updating when it is read.
enum class FieldCheck {
  matched,
  appended,  // the text after what the field held before
  missing,
  editableMatched,
  editableAppended,
  editablePending,  // still updating: taken as written
  editableMissing,
};

FieldCheck checkField(const QString& expected, const QString& actual, bool xEditable) {
  // Equality is tested first because an equal text also contains itself. With "Husten" expected,
  // "Husten" is matched and "Fieber, Husten" is appended. An empty expected text is contained in
  // everything, so it never counts as missing.
  if (actual == expected) return xEditable ? FieldCheck::editableMatched : FieldCheck::matched;
  if (actual.contains(expected))
    return xEditable ? FieldCheck::editableAppended : FieldCheck::appended;
  if (!xEditable) return FieldCheck::missing;
  // An inline editor that shows the marker, or nothing although a text was written, counts as
  // still updating. Any other text without the expected one is a failure.
  const bool stillUpdating =
      actual == cdp_scripts::kEditablePendingMarker || (actual.isEmpty() && !expected.isEmpty());
  return stillUpdating ? FieldCheck::editablePending : FieldCheck::editableMissing;
}

// The CSS string form of an attribute value.
QString quoted(QString value) {
  // Backslashes go first; the other way round, those just added before the quotes would be
  // doubled. The text a"b becomes "a\"b".
  value.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
  return u'"' + value + u'"';
}

}  // namespace

Json CdpFieldResult::toJson() const {
  Json json = {{"setStatus", setStatus},
               {"verified", verified},
               {"success", success()},
               {"isXEditable", isXEditable()}};
  // The key is left out when there is no error, rather than written as null.
  if (error) json["error"] = *error;
  return json;
}

void CdpFiller::requireConnection() const {
  // In the coroutines of this class the exception reaches the caller when the task is awaited.
  if (!client_.isConnected()) throw TirvaError(kNotConnected);
}

// Answers the page's own status for each key without judging it. The targets are taken by value,
// as in the other coroutines here, because the caller's object may be gone when the coroutine
// resumes.
QCoro::Task<QMap<QString, QString>> CdpFiller::setFields(Json targets, CDPWriteMode mode) {
  requireConnection();
  try {
    const std::optional<Json> answer = co_await client_.evaluate(
        cdp_programs::fillFields(targets, mode == CDPWriteMode::overwrite));
    if (!answer || !answer->is_object()) throw TirvaError(kUnexpectedResult);
    QMap<QString, QString> statuses;
    // A null status becomes "ERROR", a text is kept and anything else becomes its JSON text. A key
    // the page did not answer stays out of the map; `attempt` reports it as "UNKNOWN".
    for (const auto& [key, status] : answer->items())
      statuses.insert(QString::fromStdString(key), status.is_null()     ? QStringLiteral("ERROR")
                                                   : status.is_string() ? status.get<QString>()
                                                                        : toJsonText(status));
    co_return statuses;
  } catch (...) {
    logError(QStringLiteral("[CDP] Failed to set fields: ") +
             describeError(std::current_exception()));
    throw;
  }
}

QCoro::Task<QMap<QString, bool>> CdpFiller::verifyFields(Json targets) {
  requireConnection();
  try {
    const Json request = readRequest(targets);
    const CdpFieldValues values = co_await client_.readSelectors(request);
    QMap<QString, bool> verified;
    for (const auto& [name, target] : targets.items()) {
      const QString key = QString::fromStdString(name);
      // Fields that were not read or have no value to compare get no entry, neither true nor
      // false.
      if (!request.contains(name) || !target.contains("value")) continue;
      // This model name marks the inline editor. It may stand in the selector or in the model, so
      // both are searched.
      const bool xEditable = textOf(target, "selector").contains(QLatin1String("$parent.$data")) ||
                             textOf(target, "ngModel").contains(QLatin1String("$parent.$data"));
      if (xEditable) logInfo(QStringLiteral("[CDP] Field %1 identified as x-editable").arg(key));
      // Both sides are trimmed, so spaces or line breaks around the text do not fail the
      // comparison.
      const QString expected = textOf(target, "value").trimmed();
      // A field that could not be read counts as empty. With a text expected, a plain field then
      // fails, while an inline-editable one is taken as pending.
      const QString actual = values.value(key).value_or(QString()).trimmed();
      // Only the lengths go into the log, not the field's text.
      const auto lengths = [&] {
        logInfo(QStringLiteral("  Expected: %1 chars").arg(expected.size()));
        logInfo(QStringLiteral("  Actual:   %1 chars (includes old EMR data)").arg(actual.size()));
      };
      const auto notFound = [&](const QString& heading) {
        logWarning(heading.arg(key));
        lengths();
        logWarning(QStringLiteral("  Note: Expected value not found in actual value"));
      };
      const FieldCheck check = checkField(expected, actual, xEditable);
      switch (check) {
        case FieldCheck::matched:
          break;
        case FieldCheck::appended:
          logInfo(QStringLiteral("[CDP] Append verified for %1 (contains expected value plus "
                                 "existing content)")
                      .arg(key));
          lengths();
          break;
        case FieldCheck::missing:
          notFound(QStringLiteral("[CDP] Verification failed for %1:"));
          break;
        case FieldCheck::editableMatched:
          logInfo(QStringLiteral("[CDP] X-editable field %1 verified successfully").arg(key));
          break;
        case FieldCheck::editableAppended:
          logInfo(QStringLiteral("[CDP] X-editable append verified for %1 (contains expected "
                                 "value)")
                      .arg(key));
          break;
        case FieldCheck::editablePending:
          logInfo(
              QStringLiteral("[CDP] X-editable field %1 accepted (async update pending)").arg(key));
          break;
        case FieldCheck::editableMissing:
          notFound(QStringLiteral("[CDP] X-editable verification failed for %1:"));
          break;
      }
      // Pending counts as verified, so a slow inline editor alone does not make a field
      // unverified.
      verified.insert(key, check != FieldCheck::missing && check != FieldCheck::editableMissing);
    }
    co_return verified;
  } catch (...) {
    logError(QStringLiteral("[CDP] Failed to verify fields: ") +
             describeError(std::current_exception()));
    throw;
  }
}

QCoro::Task<QStringList> CdpFiller::alreadyPresent(Json targets) {
  const CdpFieldValues values = co_await client_.readSelectors(readRequest(targets));
  QStringList present;
  for (const auto& [name, target] : targets.items()) {
    const QString key = QString::fromStdString(name);
    // An empty value is never reported as present: every text contains it, so the field would be
    // skipped without a write.
    const QString expected = textOf(target, "value").trimmed();
    const std::optional<QString> actual = values.value(key);
    if (!expected.isEmpty() && actual && actual->contains(expected)) present << key;
  }
  co_return present;
}

QCoro::Task<CdpFieldResults> CdpFiller::setFieldsWithVerification(Json targets, CDPWriteMode mode,
                                                                  int maxRetries, bool readFirst) {
  // Only a connection missing at the start throws. One lost later is caught in `attempt` and shows
  // up as "ERROR" results.
  requireConnection();
  co_return co_await attempt(std::move(targets), mode, maxRetries, readFirst);
}

// Runs one round and then, through itself, up to `maxRetries` more: with 2, a field is tried at
// most three times.
QCoro::Task<CdpFieldResults> CdpFiller::attempt(Json targets, CDPWriteMode mode, int maxRetries,
                                                bool readFirst) {
  CdpFieldResults results;
  try {
    if (readFirst) {
      // The outcome of an earlier write is not known: what already holds its text stays.
      const QStringList present = co_await alreadyPresent(targets);
      for (const QString& key : present) {
        logInfo(
            QStringLiteral("[CDP] Field %1 already holds its value - not written again").arg(key));
        results.insert(key, {kAlreadyPresent, true, std::nullopt});
        // `targets` is this round's own copy, so the erased fields are neither written nor
        // verified here, and the caller's object is unchanged.
        targets.erase(key.toStdString());
      }
    }
    // When every field already held its text, the write, the wait and the check are all skipped.
    if (!targets.empty()) {
      logInfo(QStringLiteral("[CDP] Setting %1 fields (writeMode: %2)...")
                  .arg(targets.size())
                  .arg(kCdpWriteModes.stored(mode)));
      const QMap<QString, QString> statuses = co_await setFields(targets, mode);
      // The page gets time to take over the new values; read at once, a field could still show its
      // old text.
      co_await clock_.sleep(kVerifyDelay);
      logInfo(QStringLiteral("[CDP] Verifying fields were set correctly..."));
      const QMap<QString, bool> verified = co_await verifyFields(targets);
      QStringList retry;
      for (const auto& [name, target] : targets.items()) {
        const QString key = QString::fromStdString(name);
        // A key missing from either answer is treated as a failure: status "UNKNOWN", or not
        // verified.
        const CdpFieldResult result{statuses.value(key, QStringLiteral("UNKNOWN")),
                                    verified.value(key, false), std::nullopt};
        // Stored before the retry is decided, so the failure stays reported when no retries are
        // left.
        results.insert(key, result);
        if (result.success()) continue;
        // A written field is never written again: the text would be appended twice.
        logInfo(QStringLiteral("[CDP] Field %1 will be retried (setStatus: %2)")
                    .arg(key, result.setStatus));
        retry << key;
      }
      if (retry.isEmpty()) {
        logInfo(QStringLiteral("[CDP] No fields need retry - all writes succeeded"));
      } else if (maxRetries > 0) {
        logInfo(QStringLiteral("[CDP] Retrying %1 failed fields...").arg(retry.size()));
        co_await clock_.sleep(kRetryDelay);
        // The retry reads first whatever the caller asked for: a write reported as failed may
        // still have reached the page, and appending again would double the text. The falling
        // count ends the recursion.
        const CdpFieldResults retried =
            co_await attempt(only(targets, retry), mode, maxRetries - 1, true);
        // The retried fields replace their failed results from this round.
        for (auto it = retried.begin(); it != retried.end(); ++it) results.insert(it.key(), *it);
      }
    }
    const auto succeeded =
        std::count_if(results.begin(), results.end(), [](const auto& r) { return r.success(); });
    logInfo(QStringLiteral("[CDP] Field operation complete: %1/%2 succeeded")
                .arg(succeeded)
                .arg(results.size()));
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logError(QStringLiteral("[CDP] Failed to set fields with verification: ") + error);
    // Results gathered before the exception stay; only fields still without one get "ERROR". A
    // round that throws is not repeated, so whether its text reached the page remains open, which
    // is what `readFirst` is for on a later call.
    for (const auto& [name, target] : targets.items()) {
      const QString key = QString::fromStdString(name);
      if (!results.contains(key)) results.insert(key, {QStringLiteral("ERROR"), false, error});
    }
  }
  co_return results;
}

QCoro::Task<CdpFieldResults> CdpFiller::fillAdditionalTabs(Json targets,
                                                           QList<CdpAdditionalTabStep> steps,
                                                           CDPWriteMode mode, bool readFirst) {
  requireConnection();
  CdpFieldResults results;
  // The steps run in order because each click changes the tab that the following writes work on.
  for (const CdpAdditionalTabStep& step : steps) {
    logInfo(QStringLiteral("[CDP] Navigating to tab: %1 via %2")
                .arg(step.tabName, step.tabClickSelector));
    const bool opened = co_await client_.clickTarget(step.tabClickSelector);
    if (!opened) {
      logWarning(QStringLiteral("[CDP] Failed to navigate to tab: ") + step.tabName);
      // The whole step is marked, including keys without a target, and the remaining tabs are
      // still tried.
      for (const QString& key : step.fieldKeys)
        results.insert(key, {QStringLiteral("TAB_NAVIGATION_FAILED"), false, std::nullopt});
      continue;
    }
    co_await clock_.sleep(std::chrono::milliseconds(step.waitAfterClickMs));
    const Json onTab = only(targets, step.fieldKeys);
    // The tab has been opened and waited for even when it has nothing to fill.
    if (onTab.empty()) continue;
    logInfo(
        QStringLiteral("[CDP] Filling %1 fields on %2 tab").arg(onTab.size()).arg(step.tabName));
    // Two retries make at most three rounds per tab. A failure comes back as results, so it does
    // not keep the next tabs from being filled.
    const CdpFieldResults filled = co_await attempt(onTab, mode, 2, readFirst);
    // A key listed in several steps keeps the result of the last one.
    for (auto it = filled.begin(); it != filled.end(); ++it) results.insert(it.key(), *it);
  }
  co_return results;
}

// Stops at the first click that fails and answers false; clicks already made are not undone.
QCoro::Task<bool> CdpFiller::runPreSendActions(QList<CdpPreSendAction> actions) {
  requireConnection();
  for (const CdpPreSendAction& action : actions) {
    logInfo(QStringLiteral("[CDP] Executing pre-send action: %1 on %2")
                .arg(action.type, action.selector));
    // Other action types are logged and passed over without a wait, and they do not turn the
    // answer to false.
    if (action.type != QLatin1String("click")) continue;
    const bool clicked = co_await client_.clickTarget(action.selector);
    if (!clicked) {
      logWarning(QStringLiteral("[CDP] Pre-send action failed: could not click ") +
                 action.selector);
      co_return false;
    }
    // The wait also follows the last click, so the page has had its time when the caller goes on.
    co_await clock_.sleep(std::chrono::milliseconds(action.waitMs));
  }
  co_return true;
}

QCoro::Task<QList<Json>> CdpFiller::discoverFields() {
  logInfo(QStringLiteral("[CDP] Starting field discovery..."));
  // Checked here instead of through `requireConnection`, so that the log gets its own line before
  // the same exception.
  if (!client_.isConnected()) {
    logError(QStringLiteral("[CDP] ERROR: Not connected to any tab"));
    throw TirvaError(kNotConnected);
  }
  try {
    // The message states the wait as a figure, so it has to change together with
    // `kDiscoveryDelay`.
    logInfo(QStringLiteral("[CDP] Waiting 500ms for page to stabilize..."));
    co_await clock_.sleep(kDiscoveryDelay);
    logInfo(QStringLiteral("[CDP] Preparing JavaScript for field discovery..."));
    const std::optional<Json> answer = co_await client_.evaluate(cdp_programs::discoverFields());
    if (!answer || !answer->is_array()) throw TirvaError(kUnexpectedResult);
    QList<Json> fields;
    for (Json field : *answer) {
      // One entry that is no object refuses the whole answer; no partial list is returned.
      if (!field.is_object()) throw TirvaError(kUnexpectedResult);
      const QString selector = textOf(field, "selector");
      const QString stable = buildStableFieldSelector(field);
      // Set on every field, even when it equals the selector, so readers of the list can rely on
      // the key.
      field["stableSelector"] = stable;
      // This block only logs, and only when the new selector is shorter. The label is the first
      // non-empty text of model, editable and name.
      if (stable != selector && stable.size() < selector.size()) {
        QString label = textOf(field, "ngModel");
        for (const char* key : {"editable", "name"})
          if (label.isEmpty()) label = textOf(field, key);
        logInfo(QStringLiteral("[CDP] Optimized selector for %1:")
                    .arg(label.isEmpty() ? QStringLiteral("field") : label));
        logInfo(QStringLiteral("[CDP]   Original (%1 chars): %2...")
                    .arg(selector.size())
                    .arg(selector.left(50)));
        logInfo(QStringLiteral("[CDP]   Stable (%1 chars): %2").arg(stable.size()).arg(stable));
      }
      fields << field;
    }
    co_return fields;
  } catch (...) {
    logError(QStringLiteral("[CDP] Failed to discover fields: ") +
             describeError(std::current_exception()));
    throw;
  }
}

// Prefers attributes that name the field over its place in the page: first the model, then the
// inline editor's attribute, then an id, and last the selector as found. A model "patient.note"
// gives [ng-model="patient.note"].
QString buildStableFieldSelector(const Json& field) {
  const QString selector = textOf(field, "selector");
  const QString model = textOf(field, "ngModel");
  const QString editable = textOf(field, "editable");
  const QString placeholder = textOf(field, "placeholder");
  QString stable;
  if (!model.isEmpty()) {
    // Inline editors share this model name, so it cannot tell one field from another. The
    // placeholder takes its place, or the original selector when there is none.
    if (!model.contains(QLatin1String("$parent.$data")))
      stable = QStringLiteral("[ng-model=%1]").arg(quoted(model));
    else if (!placeholder.isEmpty())
      stable = QStringLiteral("[placeholder=%1]").arg(quoted(placeholder));
    else
      stable = selector;
  } else if (!editable.isEmpty()) {
    // The inline editor's attribute is "editable-text"; "[editable=...]" would find nothing.
    stable = QStringLiteral("[editable-text=%1]").arg(quoted(editable));
  } else {
    stable = selector;
    static const QRegularExpression kId(QStringLiteral("#([\\w-]+)"));
    // A selector that begins with an id is kept whole. Otherwise the first id in it is cut out:
    // "form > input#note" becomes "#note".
    if (!stable.startsWith(u'#'))
      if (const QRegularExpressionMatch id = kId.match(stable); id.hasMatch())
        stable = u'#' + id.captured(1);
  }
  // The shortened forms lose the tab pane, and the same field may exist in several panes. The
  // prefix limits the search to the open one: ".tab-pane input" with the model "a.b" becomes
  // .tab-pane.active [ng-model="a.b"].
  if (selector.contains(QLatin1String(".tab-pane")))
    stable = QStringLiteral(".tab-pane.active ") + stable;
  return stable;
}

}  // namespace tirva
