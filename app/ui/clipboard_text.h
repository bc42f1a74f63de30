#pragma once

#include <QString>

namespace tirva {

// Puts `text` on the clipboard as plain text; false when the clipboard did not take it.
bool copyPlainText(const QString& text);

}  // namespace tirva
