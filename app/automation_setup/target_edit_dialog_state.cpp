/*
 * Keeps the numbers of a target as text while the user edits them, and turns them into an edit
 * only for a validation run or a save. A validation run passes the edit to the callback given at
 * construction and keeps the outcome for display. Saving only emits the edit; the target's JSON is
 * read once, in the constructor, and not written.
 */
#include "app/automation_setup/target_edit_dialog_state.h"

#include "app/platform/base/errors.h"

namespace tirva {

namespace {

// A missing key, a fraction such as 12.5 or a number stored as a string all show as "0".
QString numberText(const Json& native, const char* key) {
  const auto value = native.find(key);
  return value != native.end() && value->is_number_integer() ? QString::number(value->get<qint64>())
                                                             : QStringLiteral("0");
}

}  // namespace

TargetEditDialogState::TargetEditDialogState(QString name, const Json& nativeTarget,
                                             Validate validate, QObject* parent)
    : QObject(parent),
      name_(std::move(name)),
      xText_(numberText(nativeTarget, "x")),
      yText_(numberText(nativeTarget, "y")),
      hwndText_(numberText(nativeTarget, "hwnd")),
      validate_(std::move(validate)) {
  if (const auto id = nativeTarget.find("automationId");
      id != nativeTarget.end() && id->is_string())
    automationId_ = QString::fromStdString(id->get<std::string>());
  // Set directly, not through setMethod, which would drop a stored 4.
  method_ = numberText(nativeTarget, "identificationMethod").toInt();
  if (const auto path = nativeTarget.find("treePath"); path != nativeTarget.end())
    treePath_ = toVariant(*path);
}

void TargetEditDialogState::setMethod(int method) {
  if (method != 0 && method != 2 && method != 3) return;
  method_ = method;
  emit changed();
}

void TargetEditDialogState::validate() {
  if (validating_) return;
  validating_ = true;
  // Clears the last outcome before the signal, so an old result is not shown for the new run.
  outcome_ = {};
  emit changed();
  try {
    // Unlike save(), this accepts texts that are no numbers: "abc" as x is tested as 0.
    outcome_ = validate_({numberOrZero(xText_), numberOrZero(yText_), numberOrZero(hwndText_),
                          automationId_, method_});
  } catch (...) {
    outcome_ = {QStringLiteral("❌ Validation failed"),
                QStringLiteral("Error: ") + describeError(std::current_exception())};
  }
  validating_ = false;
  emit changed();
}

bool TargetEditDialogState::save() {
  const std::optional<TargetEdit> edit =
      parseTargetEdit(xText_, yText_, hwndText_, automationId_, method_);
  if (!edit) {
    emit invalidNumbers();
    return false;
  }
  // The edit goes out before closed, so directly connected receivers have it before the dialog is
  // dismissed.
  emit saved(*edit);
  emit closed();
  return true;
}

void TargetEditDialogState::reRecord() {
  // A second signal follows, so a receiver of closed must not delete this object on the spot;
  // deleteLater would do.
  emit closed();
  emit reRecordRequested();
}

void TargetEditDialogState::cancel() {
  emit closed();
}

}  // namespace tirva
