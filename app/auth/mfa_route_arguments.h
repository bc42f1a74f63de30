#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tirva {

// The arguments of "/mfa": a map with "factorId" (required), "factorName" and "allFactors",
// or a bare factor id.
struct MfaRouteArguments {
  struct Factor {
    QString id;
    std::optional<QString> name;  // none for a factor without a friendly name
  };
  QString factorId;
  std::optional<QString> factorName;
  std::optional<QList<Factor>> allFactors;
};
std::optional<MfaRouteArguments> parseMfaRouteArguments(const QVariant& arguments);

}  // namespace tirva
