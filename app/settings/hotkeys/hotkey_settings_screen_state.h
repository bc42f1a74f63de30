#pragma once

#include "app/config/hotkey_config.h"
#include "app/ui/screen_state.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class DictationHotkeyControl;
class SettingsServices;

// "/settings/hotkeys": the transfer hotkey, the dictation hotkey and the dictation's trigger
// mode. A new key goes to the running service at once (the transfer hotkey's, the dictation's
// key watch), else it is only stored for the next start. A change shows success only once it
// is stored and in force; a failure keeps the previous key in force.
class HotkeySettingsScreenState : public ScreenState {
  Q_OBJECT
  // Empty while loading.
  Q_PROPERTY(QString transferLabel READ transferLabel NOTIFY changed)
  Q_PROPERTY(QString dictationLabel READ dictationLabel NOTIFY changed)
  // 0 hold to talk, 1 press to toggle.
  Q_PROPERTY(int triggerMode READ triggerMode NOTIFY changed)
  Q_PROPERTY(bool capturingTransfer READ capturingTransfer NOTIFY changed)
  Q_PROPERTY(bool capturingDictation READ capturingDictation NOTIFY changed)
  // Why the last key pressed in the capture dialog was refused; empty when none.
  Q_PROPERTY(QString captureRefusal READ captureRefusal NOTIFY changed)

public:
  static constexpr int kChangedToastMs = 2000;
  static constexpr int kErrorToastMs = 3000;

  explicit HotkeySettingsScreenState(SettingsServices& services);

  QString transferLabel() const;
  QString dictationLabel() const;
  int triggerMode() const { return static_cast<int>(triggerMode_); }
  bool capturingTransfer() const { return capture_ == Capture::transfer; }
  bool capturingDictation() const { return capture_ == Capture::dictation; }
  const QString& captureRefusal() const { return captureRefusal_; }

  // The row buttons: the page opens the capture dialog on `captureStarted`.
  Q_INVOKABLE void changeTransferHotkey();
  Q_INVOKABLE void changeDictationHotkey();
  // A key press in the dialog (Qt key and modifiers); true when it was taken, and the dialog
  // closes.
  Q_INVOKABLE bool captureKey(int key, int modifiers);
  // Ends a capture without a key (the page closes its dialog on `captureEnded`); the dictation's
  // previous key is watched again.
  Q_INVOKABLE void cancelCapture();
  Q_INVOKABLE void chooseTriggerMode(int mode);
  // Another page covers this one (the hotkey or an import opened a consultation): a capture
  // under way ends, as it does when the page goes.
  Q_INVOKABLE void pageDeactivated();

signals:
  void changed();
  void captureStarted();
  void captureEnded();

protected:
  void disposeState() override;

private:
  enum class Capture { none, transfer, dictation };

  using Self = StateGuard<HotkeySettingsScreenState>;
  static QCoro::Task<> load(Self self);
  static QCoro::Task<> applyTransfer(Self self, HotkeyConfig hotkey);
  static QCoro::Task<> applyDictation(Self self, std::optional<HotkeyConfig> hotkey);
  static QCoro::Task<> reinstallDictation(DictationHotkeyControl& control, HotkeyConfig hotkey);
  static QCoro::Task<> applyTriggerMode(Self self, SpeechToCursorTriggerMode mode);
  void toast(const QString& kind, const QString& text, int durationMs) const;
  void changedToast(const QString& key, const HotkeyConfig& hotkey) const;
  void changeError(const QString& error) const;

  SettingsServices& services_;
  std::optional<HotkeyConfig> transfer_;
  std::optional<HotkeyConfig> dictation_;
  SpeechToCursorTriggerMode triggerMode_ = SpeechToCursorTriggerMode::holdToTalk;
  Capture capture_ = Capture::none;
  bool dictationEnding_ = false;  // the dictation's capture has its key (or none) and ends
  QString captureRefusal_;
};

}  // namespace tirva
