#pragma once

#include "app/platform/base/json.h"

#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// The quick template bound to a patient (its row's "word_template_id"), as the consultation
// screen restores it into the recording session.
struct BoundTemplate {
  QString name;
  QSet<QString> fieldKeys;        // the fields the template fills
  std::optional<QString> docMap;  // the word-processor document map as JSON text
  bool operator==(const BoundTemplate&) const = default;
};

// The binding of a "user_schnellvorlagen" row ("name", "data", "doc_map"): the keys of "data"
// (but "transcript" and "custom_fields") and of its "custom_fields" whose values are non-empty
// texts, and the document map. None when it has neither keys nor map.
std::optional<BoundTemplate> boundTemplateFromRow(const Json& row);

// Reads the quick template with the id. None when there is no such row, nothing to bind, or
// the read failed (logged).
QCoro::Task<std::optional<BoundTemplate>> fetchBoundTemplate(HostedClient& client,
                                                             QString templateId);

}  // namespace tirva
