#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <optional>

namespace tirva {

// The identification of a target as the edit dialog returns it.
struct TargetEdit {
  qint64 x = 0;
  qint64 y = 0;
  qint64 hwnd = 0;
  QString automationId;  // as typed
  int identificationMethod = 0;
  bool operator==(const TargetEdit&) const = default;
};

// The dialog's texts as an edit; none when x, y or the handle is no decimal integer.
std::optional<TargetEdit> parseTargetEdit(const QString& x, const QString& y, const QString& hwnd,
                                          const QString& automationId, int method);
// A decimal integer, or 0 for a text that is none (what a validation run uses).
qint64 numberOrZero(const QString& text);
// `target` with the five values written into its "nativeTarget"; its other keys stay.
Json withTargetEdit(Json target, const TargetEdit& edit);

// The result line and details of a validation run: the library's answer, the method, and the
// text read from a found target (none when it could not be read).
struct ValidationOutcome {
  QString result;
  QString details;
  bool operator==(const ValidationOutcome&) const = default;
};
ValidationOutcome validationOutcome(int code, int method, const std::optional<QString>& text);

}  // namespace tirva
