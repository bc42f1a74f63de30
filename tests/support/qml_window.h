#pragma once

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tirva::test {

// The first item below `root` whose objectName is `name`, or nullptr.
QQuickItem* findItem(QObject* root, const QString& name);

// The first item named `name` at or below `root`, following the visual tree too: items made by
// a Repeater or shown in a popup hang only there.
QQuickItem* findVisualItem(QQuickItem* root, const QString& name);
// Anywhere in `window`, popups included.
QQuickItem* findWindowItem(QQuickWindow* window, const QString& name);
// Waits until `where` (the scene point a click would take, none while it cannot take input)
// answers the same point twice in a row: an item that just became visible, or whose card just
// expanded, moves with the next polish, and a click taken from its old place would miss.
bool waitUntilPlaced(const std::function<std::optional<QPointF>()>& where);
// What a user's typing into a text field ends in: the new text and the edit signal.
void typeInto(QQuickItem* field, const QString& text);

// Saves what `window` shows as a PNG under TIRVA_SCREENSHOT_DIR (or the build's
// "screenshots" folder) and answers the file path; empty when the grab failed. For a
// faithful picture run the test under Xvfb with QT_QPA_PLATFORM=xcb: the offscreen
// platform's software renderer drops some of the Material style's effects.
QString saveScreenshot(QQuickWindow* window, const QString& name);

// Whether the icon `name` draws as one 24 px glyph of the bundled set: a name the set lacks
// draws as a word in the fallback font, far wider. Waits up to 2 s for the font.
bool isBundledIcon(QQmlEngine& engine, const char* name);

// The shell's window over `navigator` and `services`, shown; nothing when it cannot be made,
// with the reason in `error`.
std::unique_ptr<QQuickWindow> showShellWindow(QQmlEngine& engine, QObject* navigator,
                                              QObject* services, QString& error);

}  // namespace tirva::test
