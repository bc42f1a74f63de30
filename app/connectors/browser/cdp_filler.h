#pragma once

#include "app/config/cdp_automation_config.h"
#include "app/platform/base/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CdpClient;
class Clock;

// What one field's filling came to. `setStatus` is the page's status text ("SUCCESS (append)",
// "READONLY", "NOT FOUND", "ERROR: <message>", ...); "SUCCESS (already present)" marks a field
// whose read-back already held the text, so it was not written again.
struct CdpFieldResult {
  QString setStatus;
  bool verified = false;
  std::optional<QString> error;

  bool success() const { return setStatus.contains(QLatin1String("SUCCESS")); }
  bool isXEditable() const { return setStatus.contains(QLatin1String("x-editable")); }
  Json toJson() const;  // "setStatus", "verified", "success", "isXEditable", "error"
};

using CdpFieldResults = QMap<QString, CdpFieldResult>;

// Writes, reads back, clicks and discovers fields in the connected tab of `client` ("[CDP]").
// Targets are a JSON object of key -> {"selector", "value", optional "stableSelector"}. Log
// lines carry keys, selectors and lengths, never a field's text.
class CdpFiller {
public:
  static constexpr std::chrono::milliseconds kVerifyDelay{200};
  static constexpr std::chrono::milliseconds kRetryDelay{500};
  static constexpr std::chrono::milliseconds kDiscoveryDelay{500};
  static inline const QString kAlreadyPresent = QStringLiteral("SUCCESS (already present)");

  CdpFiller(CdpClient& client, Clock& clock) : client_(client), clock_(clock) {}

  // Runs the fill program once: key -> set status. Throws.
  QCoro::Task<QMap<QString, QString>> setFields(Json targets, CDPWriteMode mode);
  // Reads the targets back: key -> whether the field holds its value. Throws.
  QCoro::Task<QMap<QString, bool>> verifyFields(Json targets);
  // Writes, verifies and retries the fields without a success status, at most `maxRetries`
  // more times. A retry, and a first attempt with `readFirst`, reads the fields first and
  // leaves those that already hold their value alone, so that nothing is appended twice. Throws
  // only when not connected.
  QCoro::Task<CdpFieldResults> setFieldsWithVerification(Json targets, CDPWriteMode mode,
                                                         int maxRetries = 2,
                                                         bool readFirst = false);
  // Clicks each step's tab and fills the targets of its field keys there.
  QCoro::Task<CdpFieldResults> fillAdditionalTabs(Json targets, QList<CdpAdditionalTabStep> steps,
                                                  CDPWriteMode mode, bool readFirst = false);
  // Runs the "click" actions in order; false at the first click that fails.
  QCoro::Task<bool> runPreSendActions(QList<CdpPreSendAction> actions);
  // The field descriptions of the open tab pane, each with its "stableSelector". Throws.
  QCoro::Task<QList<Json>> discoverFields();

private:
  void requireConnection() const;
  // The targets whose read-back already holds their value.
  QCoro::Task<QStringList> alreadyPresent(Json targets);
  QCoro::Task<CdpFieldResults> attempt(Json targets, CDPWriteMode mode, int maxRetries,
                                       bool readFirst);

  CdpClient& client_;
  Clock& clock_;
};

// A selector for a discovered field that does not depend on its position: by its model name,
// its inline-editable expression or its id, inside the open tab pane when it sits in one.
QString buildStableFieldSelector(const Json& field);

}  // namespace tirva
