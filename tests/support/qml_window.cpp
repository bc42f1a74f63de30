/*
 * Lets tests load, search, operate and picture QML windows. Lookups go by objectName, first
 * through the QObject tree and, in the visual variants, then through the child items. Checks that
 * depend on layout or font loading poll through waitUntil, which keeps the event loop running so
 * that the scene can settle.
 */
#include "tests/support/qml_window.h"

#include "tests/support/run_task.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>

#include <cmath>

namespace tirva::test {

QQuickItem* findItem(QObject* root, const QString& name) {
  if (!root) return nullptr;
  if (auto* window = qobject_cast<QQuickWindow*>(root)) {
    // Headers and footers hang off the window's root item, beside its content item.
    if (QQuickItem* item = window->findChild<QQuickItem*>(name)) return item;
    root = window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                               : window->contentItem();
  }
  if (root->objectName() == name) return qobject_cast<QQuickItem*>(root);
  return root->findChild<QQuickItem*>(name);
}

QQuickItem* findVisualItem(QQuickItem* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  if (QQuickItem* found = findItem(root, name)) return found;
  // Each child is searched through both trees again, so an item parented only visually is found at
  // any depth; the first match in child order wins.
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findVisualItem(child, name)) return found;
  }
  return nullptr;
}

QQuickItem* findWindowItem(QQuickWindow* window, const QString& name) {
  QQuickItem* top = window->contentItem();
  while (top->parentItem()) top = top->parentItem();
  return findVisualItem(top, name);
}

void typeInto(QQuickItem* field, const QString& text) {
  field->setProperty("text", text);
  // Setting the property from code does not emit textEdited, which Qt Quick keeps for user edits,
  // so handlers of that signal would not run without this call.
  QMetaObject::invokeMethod(field, "textEdited");
}

QString saveScreenshot(QQuickWindow* window, const QString& name) {
  if (!window) return {};
  const QString folder = qEnvironmentVariableIsSet("TIRVA_SCREENSHOT_DIR")
                             ? qEnvironmentVariable("TIRVA_SCREENSHOT_DIR")
                             : QDir::currentPath() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  const QString path = folder + u'/' + name + QStringLiteral(".png");
  const QImage image = window->grabWindow();
  return !image.isNull() && image.save(path) ? path : QString();
}

bool waitUntilPlaced(const std::function<std::optional<QPointF>()>& where) {
  // Latched: waitUntil asks once more after its loop ends, and an animation frame handled on
  // the way out must not undo a match already seen.
  std::optional<QPointF> last;
  bool placed = false;
  waitUntil([&] {
    if (placed) return true;
    const std::optional<QPointF> now = where();
    // The first answer can never match, as `last` is still empty, and a missing point breaks the
    // sequence. With y going 40, 52, 52 at the same x, the third poll is the one that succeeds.
    placed = now && last == now;
    last = now;
    return placed;
  });
  return placed;
}

bool isBundledIcon(QQmlEngine& engine, const char* name) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(
      QByteArrayLiteral("import Tirva.Ui\nAppIcon { size: 24; name: \"") + name + "\" }", QUrl());
  std::unique_ptr<QObject> icon(component.create());
  auto* item = qobject_cast<QQuickItem*>(icon.get());
  // Widths from 22 to 26 pass; a word 60 wide is refused once the 2 s are over. A component that
  // cannot be created gives no item and answers false without waiting.
  return item && waitUntil([&] { return std::abs(item->implicitWidth() - 24) <= 2; },
                           std::chrono::seconds(2));
}

std::unique_ptr<QQuickWindow> showShellWindow(QQmlEngine& engine, QObject* navigator,
                                              QObject* services, QString& error) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
  // Handing both objects over as initial properties sets them before the window's bindings are
  // first evaluated.
  std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(
      component.createWithInitialProperties({{"navigator", QVariant::fromValue(navigator)},
                                             {"services", QVariant::fromValue(services)}})));
  if (!window) {
    error = component.errorString();
    return nullptr;
  }
  window->show();
  return window;
}

}  // namespace tirva::test
