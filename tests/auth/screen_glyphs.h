#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

namespace tirva::test {

// What a screen draws from anything but the bundled icon set: emoji and symbol characters in
// its texts (a "+" or "✕" standing alone included), characters the text's font has no glyph
// for, icon names the icon font has no icon for, and icons outside the Material sizes. Looks
// at every item of the window, hidden ones too, and at the popups declared in `page`, closed
// ones too. Each entry names the item and its text.
QStringList glyphProblems(QQuickWindow* window, QQuickItem* page);
// The same for the window without the route pages below `page`.
QStringList currentPageGlyphProblems(QQuickWindow* window, QQuickItem* page);

}  // namespace tirva::test
