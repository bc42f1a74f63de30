/*
 * Puts up a standalone window that explains a refused start. The texts are resolved first, then
 * handed as initial properties to a QML engine that builds the window from source embedded here. A
 * nested event loop holds the caller until the window is hidden, so the engine, which lives on the
 * stack, outlasts the window's use.
 */
#include "app/shell/start_refused_dialog.h"

#include <QEventLoop>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace tirva {

namespace {

constexpr char kDialog[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
  id: dialog
  required property string heading
  required property string message
  required property string closeText
  title: heading
  width: 560
  height: 260
  visible: true
  ColumnLayout {
    anchors.fill: parent
    anchors.margins: 24
    spacing: 16
    Label {
      text: dialog.heading
      font.pixelSize: 20
      font.bold: true
      Layout.fillWidth: true
      wrapMode: Text.Wrap
    }
    Label {
      objectName: "message"
      text: dialog.message
      Layout.fillWidth: true
      Layout.fillHeight: true
      wrapMode: Text.Wrap
    }
    Button {
      text: dialog.closeText
      Layout.alignment: Qt.AlignRight
      onClicked: dialog.close()
    }
  }
}
)";

}  // namespace

StartRefusedTexts startRefusedTexts(const AppStrings& strings, const QString& reason) {
  return {strings.tr(QStringLiteral("startup.channelRefused.title")),
          strings.tr(QStringLiteral("startup.channelRefused.text"))
              .replace(QStringLiteral("{reason}"), reason),
          strings.tr(QStringLiteral("common.close"))};
}

void showStartRefusedDialog(const QString& reason) {
  // The locale name has a form such as "de_DE"; its first two characters, "de", choose the
  // language.
  const StartRefusedTexts texts =
      startRefusedTexts(AppStrings(QLocale::system().name().left(2)), reason);
  QQmlApplicationEngine engine;
  // The dialog declares these three properties as required, so they must be set before loadData or
  // the window is not created.
  engine.setInitialProperties({{QStringLiteral("heading"), texts.title},
                               {QStringLiteral("message"), texts.text},
                               {QStringLiteral("closeText"), texts.close}});
  engine.loadData(QByteArray(kDialog));
  // Without a root window nothing would ever quit the loop below, so a failed load returns here.
  if (engine.rootObjects().isEmpty()) return;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  if (!window) return;
  QEventLoop loop;
  QObject::connect(window, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
    if (!visible) loop.quit();
  });
  loop.exec();
}

}  // namespace tirva
