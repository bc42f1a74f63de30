// The bare window the start-up bench measures the application against: Qt Quick Controls of
// the same Qt in the application's style, one ApplicationWindow of the application's size with
// one TextField, nothing else.
#include "bench/startup/startup_probe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char** argv) {
  tirva::bench::installStartupProbe();
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlApplicationEngine engine;
  engine.loadData(R"(import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 1280
    height: 800
    visible: true

    TextField {
        anchors.centerIn: parent
        width: 320
    }
}
)");
  return QGuiApplication::exec();
}
