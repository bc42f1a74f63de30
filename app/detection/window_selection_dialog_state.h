#pragma once

#include "app/detection/window_info.h"
#include "app/platform/base/async.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The state of the dialog that lets the user choose one of several practice-system windows.
// The dialog closes once: with the window clicked, or with no choice (cancel, Escape, a click
// beside it).
class WindowSelectionDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString message READ message CONSTANT)
  // One map per window in the given order: "primary" (the patient, else the title), its
  // "primaryIsPatient", and "secondary" (the title below a patient, else the process name).
  Q_PROPERTY(QVariantList entries READ entries CONSTANT)
  Q_PROPERTY(bool open READ isOpen NOTIFY closed)
public:
  // `message` is shown above the list when not empty (already translated).
  WindowSelectionDialogState(QList<WindowInfo> windows, QString message = {},
                             QObject* parent = nullptr);
  // A dialog that goes away open closes without a choice, so no caller waits for ever.
  ~WindowSelectionDialogState() override;

  QString message() const { return message_; }
  QVariantList entries() const;
  bool isOpen() const { return open_; }

  Q_INVOKABLE void choose(int index);
  Q_INVOKABLE void dismiss();

  // The chosen window once the dialog closed; none when it closed without a choice.
  QCoro::Task<std::optional<WindowInfo>> result();

signals:
  void closed();

private:
  void close(std::optional<WindowInfo> choice);

  QList<WindowInfo> windows_;
  QString message_;
  bool open_ = true;
  // Shared with the callers waiting in result(), so that it outlives this state.
  std::shared_ptr<Settlement<std::optional<WindowInfo>>> choice_ =
      std::make_shared<Settlement<std::optional<WindowInfo>>>();
};

}  // namespace tirva
