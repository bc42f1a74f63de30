/*
 * Guards access to the shell's toasts and language, which come and go while the navigator stays.
 */
#include "app/patients/screen_context.h"

#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

namespace tirva {

// Both are kept as bare pointers, so detach must run before either of them is destroyed.
void ScreenContext::attach(ToastSink& toasts, const LanguageState& language) {
  toasts_ = &toasts;
  language_ = &language;
}

void ScreenContext::detach() {
  toasts_ = nullptr;
  language_ = nullptr;
}

bool ScreenContext::available() const {
  return toasts_ && navigator_.current();
}

AppStrings ScreenContext::strings() const {
  return AppStrings::of(language_);
}

bool ScreenContext::showToast(const QString& kind, const QString& title, const QString& text,
                              int durationMs) {
  if (!available()) return false;
  toasts_->showToast(kind, title, text, durationMs);
  return true;
}

}  // namespace tirva
