#include "app/platform/desktop/desktop.h"

#include <QWindow>

namespace tirva {

Desktop::Desktop(NativeDesktop native) : native_(std::move(native)) {}

QList<WindowHandle> Desktop::topLevelWindows() {
  QList<WindowHandle> windows;
  for (const NativeWindowHandle window : native_.windows->topLevelWindows()) windows << window;
  return windows;
}

bool Desktop::isWindow(WindowHandle window) {
  return native_.windows->isWindow(window);
}

bool Desktop::isVisible(WindowHandle window) {
  return native_.windows->isVisible(window);
}

bool Desktop::isIconic(WindowHandle window) {
  return native_.windows->isIconic(window);
}

QString Desktop::title(WindowHandle window) {
  return QString::fromStdU16String(native_.windows->title(window));
}

QString Desktop::className(WindowHandle window) {
  return QString::fromStdU16String(native_.windows->className(window));
}

quint32 Desktop::processId(WindowHandle window) {
  return native_.windows->processId(window);
}

QString Desktop::processImagePath(quint32 processId) {
  return QString::fromStdU16String(native_.windows->processImagePath(processId));
}

void Desktop::restore(WindowHandle window) {
  native_.windows->show(window, NativeShowCommand::restore);
}

void Desktop::maximize(WindowHandle window) {
  native_.windows->show(window, NativeShowCommand::maximize);
}

bool Desktop::setForeground(WindowHandle window) {
  return native_.windows->setForeground(window);
}

bool Desktop::isKeyDown(int virtualKey) {
  return native_.keys->isKeyDown(virtualKey);
}

int Desktop::registerHotkey(int virtualKey, unsigned modifiers, std::function<void()> pressed) {
  return native_.keys->registerHotkey(virtualKey, modifiers, std::move(pressed));
}

bool Desktop::unregisterHotkey(int id) {
  return native_.keys->unregisterHotkey(id);
}

std::optional<std::chrono::milliseconds> Desktop::keyInputSettleTime() {
  const std::optional<int> ms = native_.keys->keyInputSettleMs();
  if (!ms || *ms < 0) return std::nullopt;
  return std::chrono::milliseconds(*ms);
}

int Desktop::screenWidth() {
  return native_.overlays->screenWidth();
}

NativeOverlayCreation Desktop::createOverlay(NativeOverlayKind kind, int x, int y, int width,
                                             int height) {
  return native_.overlays->create(kind, x, y, width, height);
}

void Desktop::paintOverlay(WindowHandle overlay, NativeOverlayKind kind, quint32 dotColour,
                           const QString& text) {
  native_.overlays->paint(overlay, kind, dotColour, text.toStdU16String());
}

void Desktop::destroyOverlay(WindowHandle overlay) {
  native_.overlays->destroy(overlay);
}

bool Desktop::beep(unsigned frequency, unsigned durationMs) {
  return native_.sounds->beep(frequency, durationMs);
}

bool Desktop::playFile(const QString& path) {
  return native_.sounds->playFile(path.toStdU16String());
}

std::optional<QString> Desktop::clipboardText() {
  if (!native_.clipboard) return std::nullopt;
  const std::optional<std::u16string> text = native_.clipboard->text();
  if (!text) return std::nullopt;
  return QString::fromStdU16String(*text);
}

std::optional<WindowHandle> desktopHandleOf(const QWindow& window) {
#if defined(_WIN32)
  return static_cast<WindowHandle>(window.winId());
#else
  Q_UNUSED(window);
  return std::nullopt;
#endif
}

}  // namespace tirva
