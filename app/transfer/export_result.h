#pragma once

#include "app/core/app_strings.h"
#include "app/core/value_record.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tirva {

// The outcome of a file or FHIR export. The file export answers only successes (with the
// file's path) and raises its failures.
struct ExportResult {
  bool success = false;
  std::optional<QString> path;
  std::optional<QString> error;
  std::optional<QString> messageKey;
  // Substituted into the text of `messageKey`, in this order.
  QList<QPair<QString, QString>> messageParams;

  // "{name: value, ...}" in the given order.
  static QString paramsText(const QList<QPair<QString, QString>>& params);
  auto fields() const {
    return std::tuple(field(u"success", success), field(u"path", path), field(u"error", error),
                      field(u"messageKey", messageKey),
                      field(u"messageParams", messageParams, paramsText));
  }
  friend size_t qHash(const ExportResult& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"ExportResult", *this); }
  bool operator==(const ExportResult&) const = default;
};

// What a result says to the user: the text of its message key with its parameters filled in;
// without a key its error, else its path; none when it has neither.
std::optional<QString> describeExportResult(const ExportResult& result, const AppStrings& strings);

}  // namespace tirva
