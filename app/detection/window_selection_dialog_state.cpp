/*
 * Holds the windows offered to the user and settles one answer for whoever awaits it. choose(),
 * dismiss() and the destructor all end in close(), which fulfils the settlement that result()
 * waits on and then announces the closing.
 */
#include "app/detection/window_selection_dialog_state.h"

#include <QVariantMap>

namespace tirva {

WindowSelectionDialogState::WindowSelectionDialogState(QList<WindowInfo> windows, QString message,
                                                       QObject* parent)
    : QObject(parent), windows_(std::move(windows)), message_(std::move(message)) {}

WindowSelectionDialogState::~WindowSelectionDialogState() {
  dismiss();
}

QVariantList WindowSelectionDialogState::entries() const {
  QVariantList entries;
  for (const WindowInfo& window : windows_) {
    const bool showsPatient = window.patient && !window.patient->isEmpty();
    entries << QVariantMap{
        {QStringLiteral("primary"), showsPatient ? *window.patient : window.title},
        {QStringLiteral("primaryIsPatient"), showsPatient},
        {QStringLiteral("secondary"), showsPatient ? window.title : window.process}};
  }
  return entries;
}

void WindowSelectionDialogState::choose(int index) {
  // An index outside the list is ignored and leaves the dialog open.
  if (index >= 0 && index < windows_.size()) close(windows_[index]);
}

void WindowSelectionDialogState::dismiss() {
  close(std::nullopt);
}

void WindowSelectionDialogState::close(std::optional<WindowInfo> choice) {
  if (!open_) return;
  // Cleared before the value is set and the signal goes out, so a dismiss() called in reaction, or
  // later by the destructor, returns early and cannot settle the choice twice.
  open_ = false;
  choice_->setValue(std::move(choice));
  emit closed();
}

QCoro::Task<std::optional<WindowInfo>> WindowSelectionDialogState::result() {
  // The copy lives in the coroutine frame, so the wait does not touch this object after it is
  // deleted.
  const auto choice = choice_;
  co_return co_await choice->wait();
}

}  // namespace tirva
