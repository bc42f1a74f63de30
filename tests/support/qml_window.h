#pragma once

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace tirva::test {

// The first item below `root` whose objectName is `name`, or nullptr.
QQuickItem* findItem(QObject* root, const QString& name);

// Saves what `window` shows as a PNG under TIRVA_SCREENSHOT_DIR (or the build's
// "screenshots" folder) and answers the file path; empty when the grab failed. For a
// faithful picture run the test under Xvfb with QT_QPA_PLATFORM=xcb: the offscreen
// platform's software renderer drops some of the Material style's effects.
QString saveScreenshot(QQuickWindow* window, const QString& name);

}  // namespace tirva::test
