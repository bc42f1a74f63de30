/*
 * Resolves both keys through the language state on each call, shows one five-second toast and
 * tells the caller by its result whether a screen was current.
 */
#include "app/recording/toast_recording_notices.h"

#include "app/core/app_strings.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

namespace tirva {

bool ToastRecordingNotices::showWarning(const QString& titleKey, const QString& textKey) {
  if (!navigation_.current()) return false;
  const AppStrings strings = AppStrings::of(language_);
  toasts_.showToast(QStringLiteral("warning"), strings.tr(titleKey), strings.tr(textKey),
                    kWarningMs);
  return true;
}

}  // namespace tirva
