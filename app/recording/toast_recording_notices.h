#pragma once

#include "app/recording/services/recording_session_ports.h"

namespace tirva {

class LanguageState;
class ScreenNavigation;
class ToastSink;

// The session's microphone warnings as the shell's toasts, in the current language: the
// title on the first line, the text below it. Without a screen on show nothing is shown.
class ToastRecordingNotices final : public RecordingNoticeSink {
public:
  static constexpr int kWarningMs = 5000;

  // Without a language state the texts are German.
  ToastRecordingNotices(ToastSink& toasts, const ScreenNavigation& navigation,
                        const LanguageState* language)
      : toasts_(toasts), navigation_(navigation), language_(language) {}

  // `titleKey` and `textKey` are translation keys.
  bool showWarning(const QString& titleKey, const QString& textKey) override;

private:
  ToastSink& toasts_;
  const ScreenNavigation& navigation_;
  const LanguageState* language_;
};

}  // namespace tirva
