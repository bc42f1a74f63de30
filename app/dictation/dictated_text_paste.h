#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tirva {

class AutomationService;
class SpeechDiagnostics;

// Puts a transcript at the cursor: the clipboard (plain, with `html` also "HTML Format"), then
// this application's own paste action when one is set and takes it, else a synthetic Ctrl+V.
// Each step is traced; failures are only logged and the text is lost.
class DictatedTextPaste {
public:
  using PasteCallback = std::function<bool()>;

  DictatedTextPaste(AutomationService& automation, const SpeechDiagnostics& diagnostics);

  void setInAppPaste(PasteCallback callback) { inAppPaste_ = std::move(callback); }
  bool hasInAppPaste() const { return static_cast<bool>(inAppPaste_); }

  // True once the text was pasted.
  bool paste(const QString& text, const std::optional<QString>& html);

private:
  bool automationReady();
  bool pasteInApp();

  AutomationService& automation_;
  const SpeechDiagnostics& diagnostics_;
  PasteCallback inAppPaste_;
  bool automationReady_ = false;
};

}  // namespace tirva
