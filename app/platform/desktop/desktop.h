#pragma once

#include "app/platform/desktop/native_desktop.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QWindow;

namespace tirva {

// A top-level window's handle; 0 is no window.
using WindowHandle = quint64;

// The application's side of the native desktop: the same facilities with Qt's values. Owns the
// native implementations it is given.
class Desktop {
public:
  explicit Desktop(NativeDesktop native);

  // Windows; topmost first.
  QList<WindowHandle> topLevelWindows();
  bool isWindow(WindowHandle window);
  bool isVisible(WindowHandle window);
  bool isIconic(WindowHandle window);
  QString title(WindowHandle window);
  QString className(WindowHandle window);
  quint32 processId(WindowHandle window);
  // Empty when the process cannot be opened or its path read.
  QString processImagePath(quint32 processId);
  void restore(WindowHandle window);
  void maximize(WindowHandle window);
  bool setForeground(WindowHandle window);

  // Keys and hotkeys.
  bool isKeyDown(int virtualKey);
  int registerHotkey(int virtualKey, unsigned modifiers, std::function<void()> pressed);
  bool unregisterHotkey(int id);
  // How long keys sent to another program may take to be handled; none when unknown.
  std::optional<std::chrono::milliseconds> keyInputSettleTime();

  // Overlay windows.
  int screenWidth();
  NativeOverlayCreation createOverlay(NativeOverlayKind kind, int x, int y, int width, int height);
  void paintOverlay(WindowHandle overlay, NativeOverlayKind kind, quint32 dotColour,
                    const QString& text);
  void destroyOverlay(WindowHandle overlay);

  // Sounds.
  bool beep(unsigned frequency, unsigned durationMs);
  bool playFile(const QString& path);

  // The clipboard's text; none when there is none or it cannot be read.
  std::optional<QString> clipboardText();

private:
  NativeDesktop native_;
};

// The desktop's handle of one of this application's own windows: its native handle on Windows;
// none where the desktop is simulated, since the application's windows are not on it.
std::optional<WindowHandle> desktopHandleOf(const QWindow& window);

}  // namespace tirva
