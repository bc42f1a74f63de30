#pragma once

#include "app/core/app_strings.h"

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

  QString toString() const;
  bool operator==(const ExportResult&) const = default;
};

size_t qHash(const ExportResult& result, size_t seed = 0);

// What a result says to the user: the text of its message key with its parameters filled in;
// without a key its error, else its path; none when it has neither.
std::optional<QString> describeExportResult(const ExportResult& result, const AppStrings& strings);

}  // namespace tirva
