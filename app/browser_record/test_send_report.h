#pragma once

#include "app/connectors/browser/cdp_filler.h"
#include "app/platform/base/json.h"

#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tirva {

using FieldMappingList = std::vector<std::pair<QString, std::optional<QString>>>;

// The {"selector", "value"} record of one field handed to the browser filler.
Json cdpFieldValue(const QString& selector, const QString& value);

// The built-in test text of each known field key ("patientName" is never sent).
const QMap<QString, QString>& testFieldValues();

// What the send test writes: selector -> value in mapping order (a later key with the same
// selector wins), the filler's targets per key, and the number of unset mappings. The
// "patientName" key is neither written nor counted.
struct TestSendPlan {
  std::vector<std::pair<QString, QString>> data;  // selector, value
  Json targets = Json::object();                  // key -> cdpFieldValue
  int skipped = 0;
};
TestSendPlan planTestSend(const FieldMappingList& mappings);

// "Field Operation Summary:" with the verified, unverified, failed and skipped counts, one
// line per result and a preview of the written data.
QString fieldOperationSummary(const CdpFieldResults& results, const TestSendPlan& plan,
                              const FieldMappingList& mappings);

}  // namespace tirva
