#include "app/ui/clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tirva {

bool copyPlainText(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(text);
  // The system may refuse the write without saying so; reading back tells.
  return clipboard->text() == text;
}

}  // namespace tirva
