#pragma once

#include "app/detection/window_info.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// Opens the window-selection dialog over the application window for services outside the
// screens (the hotkey flow). The shell's `WindowSelectionHost` shows a dialog for every
// `opened` state; without a host nobody could answer, so no dialog opens.
class WindowSelectionPresenter : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // Whether a host shows the dialogs.
  bool hasHost() const;
  // The window the user chose; none when the dialog closed without a choice or no host shows
  // it. `message` (translated) is shown above the list when not empty.
  QCoro::Task<std::optional<WindowInfo>> choose(QList<WindowInfo> windows, QString message = {});

signals:
  // A `WindowSelectionDialogState` to show; it stays until the next dialog opens.
  void opened(QObject* dialogState);
};

}  // namespace tirva
