// The action editor alone in a window, to try it by hand (under Xvfb with the xcb platform):
// `action_editor_harness` adds an action, `action_editor_harness edit` edits a sample one.
// The saved action is printed; closing the dialog ends the program.
#include "app/sequence_editor/action_editor_state.h"
#include "tests/sequence_editor/action_editor_scene.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  using namespace tirva;
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Material"));
  const bool edit = app.arguments().contains(QStringLiteral("edit"));
  std::optional<SequenceAction> action;
  if (edit)
    action = SequenceAction{"pasteToTargetSimple", "field_2",
                            Json::parse(R"({"text": "Befund: {findings}",
                                            "skipIfEmpty": "{findings}"})"),
                            NewlineReplacementConfig{" / "}};
  ActionEditorState state(
      action, QList<ActionTargetChoice>{{"field_1", "Befundfeld"}, {"field_2", "Diagnosen"}}, 0);
  QObject::connect(&state, &ActionEditorState::saved, [](const SequenceAction& saved, int) {
    std::printf("%s\n", toJsonBytes(saved.toJson()).constData());
  });

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(kActionEditorScene, QUrl());
  std::unique_ptr<QObject> window(component.create());
  if (!window) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return 1;
  }
  QObject* dialog = window->property("dialog").value<QObject*>();
  QObject::connect(dialog, SIGNAL(closed()), &app, SLOT(quit()));
  QMetaObject::invokeMethod(dialog, "openFor",
                            Q_ARG(QVariant, QVariant::fromValue<QObject*>(&state)));
  return app.exec();
}
