#pragma once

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

}  // namespace tirva
