#pragma once

#include "app/core/app_strings.h"

#include <QString>

namespace tirva {

class LanguageState;
class ScreenNavigation;
class ToastSink;

// The screen context of the services that work outside the screens (the hotkey flow, the
// patient imports): the navigator, and the shell's toasts and language once the shell is
// shown. A context exists while the shell is attached and the navigator shows a route; without
// one, toasts are skipped and nothing navigates.
class ScreenContext {
public:
  explicit ScreenContext(ScreenNavigation& navigator) : navigator_(navigator) {}

  void attach(ToastSink& toasts, const LanguageState& language);
  // The shell is going away: from now on there is no context.
  void detach();

  ScreenNavigation& navigator() { return navigator_; }
  bool available() const;
  // The user-facing texts in the shell's language; German while no shell is attached.
  AppStrings strings() const;
  // The toast (title above text, both already translated) when a context exists; answers
  // whether it was shown. `kind` is "info", "success", "warning" or "error".
  bool showToast(const QString& kind, const QString& title, const QString& text, int durationMs);

private:
  ScreenNavigation& navigator_;
  ToastSink* toasts_ = nullptr;
  const LanguageState* language_ = nullptr;
};

}  // namespace tirva
