#pragma once

#include "app/core/app_strings.h"

#include <QString>

namespace tirva {

// What the window of a start that cannot run says: why (`reason`, paths and modes from the
// channel's check) and what to do.
struct StartRefusedTexts {
  QString title;
  QString text;
  QString close;
};
StartRefusedTexts startRefusedTexts(const AppStrings& strings, const QString& reason);

// Shows those texts in a window of their own, in the system's language, and returns once the
// user closed it. A start that ends without a window would leave the user without a word.
void showStartRefusedDialog(const QString& reason);

}  // namespace tirva
