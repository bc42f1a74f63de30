/*
 * Turns the edit dialog's texts into a target edit, writes such an edit into a target's JSON and
 * words the result of a validation run. Numbers are read by one decimal parser in two ways:
 * strictly for an edit to be saved, where one bad number rejects it whole, and leniently for a
 * validation run, where a bad number counts as 0. No state is kept between calls.
 */
#include "app/automation_setup/target_check.h"

namespace tirva {

namespace {

constexpr int kTreePathMethod = 3;

// Base 10 is fixed: "010" is 10, while "0x1F", an empty text, "12a" and a value beyond 64 bits
// give nothing.
std::optional<qint64> decimal(const QString& text) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, 10);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

std::optional<TargetEdit> parseTargetEdit(const QString& x, const QString& y, const QString& hwnd,
                                          const QString& automationId, int method) {
  const auto parsedX = decimal(x);
  const auto parsedY = decimal(y);
  const auto parsedHwnd = decimal(hwnd);
  if (!parsedX || !parsedY || !parsedHwnd) return std::nullopt;
  return TargetEdit{*parsedX, *parsedY, *parsedHwnd, automationId, method};
}

qint64 numberOrZero(const QString& text) {
  return decimal(text).value_or(0);
}

Json withTargetEdit(Json target, const TargetEdit& edit) {
  Json& native = target["nativeTarget"];
  // A missing or non-object "nativeTarget" becomes an empty object first, as setting a key on a
  // string or number would throw. An existing object is kept, with keys such as "treePath".
  if (!native.is_object()) native = Json::object();
  native["x"] = edit.x;
  native["y"] = edit.y;
  native["hwnd"] = edit.hwnd;
  native["automationId"] = edit.automationId.toStdString();
  native["identificationMethod"] = edit.identificationMethod;
  return target;
}

ValidationOutcome validationOutcome(int code, int method, const std::optional<QString>& text) {
  // Method 3 is looked at before the code, so code -1 with method 3 gives the fallback text, and
  // with method 0 "Element not found in the target window".
  if (code != 0) {
    QString details;
    if (method == kTreePathMethod)
      details = QStringLiteral(
          "Target not found with current method\nMethod 3 failed, automatic fallback to Method 2 "
          "(coordinates) also failed\nTry re-recording the target");
    else if (code == -1)
      details = QStringLiteral("Element not found in the target window");
    else if (code == -2)
      details = QStringLiteral("Invalid parameters provided");
    else
      details = QStringLiteral("Target not found with current method");
    return {QStringLiteral("❌ Target not found"), details};
  }
  const QString label = method == 0   ? QStringLiteral("AutomationId")
                        : method == 2 ? QStringLiteral("Coordinates")
                                      : QStringLiteral("Tree Path");
  QString details = QStringLiteral("Found using Method %1 (%2)").arg(method).arg(label);
  if (text && !text->isEmpty()) details += QStringLiteral("\nContent: \"%1\"").arg(*text);
  if (method == kTreePathMethod) details += QStringLiteral("\n(Tree path navigation successful)");
  return {QStringLiteral("✅ Target found successfully"), details};
}

}  // namespace tirva
