#include "app/backup/backup_dialog_state.h"

namespace tirva {

void BackupDialogState::close(const QVariant& result) {
  // Closed first, so that a view reacting to `closed` cannot close it a second time.
  if (!outcome_.close(result.isValid() ? std::optional<QVariant>(result) : std::nullopt)) return;
  emit closed(result);
}

void BackupDialogState::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

void BackupDialogState::setErrorText(const QString& text) {
  if (errorText_ == text) return;
  errorText_ = text;
  emit errorTextChanged();
}

}  // namespace tirva
