/*
 * Drives the action editor dialog as a user would and checks what it shows and what it hands back.
 * Each test builds an ActionEditorState, opens the dialog on it, then types, picks entries and
 * clicks by object name. Input travels from the QML controls into the state, and the state's
 * errors and validity come back as visible texts and as the enabled primary button. Results are
 * read from the dialog's or the state's signals, or from the action the state builds. QML warnings
 * gathered along the way are checked at the end of each test.
 */
#include "app/sequence_editor/action_catalog.h"
#include "app/sequence_editor/action_editor_state.h"

#include "tests/sequence_editor/action_editor_scene.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tirva {
namespace {

// Tests pick a target by its position here: 0 is field_1 and 1 is field_2. The second string is
// what the combo box displays.
const QList<ActionTargetChoice> kTargets{{"field_1", "Befundfeld"}, {"field_2", "Diagnosen"}};

// The real dialog in a window, opened for one editor state; any QML warning fails the test.
class ActionEditorDialogTest : public ::testing::Test {
protected:
  // The window is destroyed before the warnings are read, so those raised while the QML tree is
  // torn down count too. A test's state is a local of its body and is already gone by now, so the
  // dialog also has to bear losing its state without a warning.
  void TearDown() override {
    window.reset();
    QStringList texts;
    for (const QQmlError& warning : warnings) texts.append(warning.toString());
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
  }

  // The state is only borrowed and must stay alive while the test uses the dialog. Opening counts
  // as done when "opened" is true, which Qt Quick Controls sets only after the enter transition
  // has ended.
  void open(ActionEditorState* state) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kActionEditorScene, QUrl());
    // The cast gives null both when the scene fails to load and when its root is no window, and
    // the assertion then prints the component's errors.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    dialog = window->property("dialog").value<QObject*>();
    QMetaObject::invokeMethod(dialog, "openFor",
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(state)));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  }
  // A missing item is a test failure here, whereas shown() treats it as not visible. Use shown()
  // for parts that may not exist at the moment.
  QQuickItem* item(const QString& name) {
    QQuickItem* found = test::findWindowItem(window.get(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  bool shown(const QString& name) {
    QQuickItem* found = test::findWindowItem(window.get(), name);
    return found && found->isVisible();
  }
  QString text(const QString& name) { return item(name)->property("text").toString(); }
  // Emits the signal a user's pick would emit. Setting currentIndex from code would not do, as a
  // ComboBox sends "activated" only for user interaction.
  void choose(const QString& comboBox, int index) {
    QMetaObject::invokeMethod(item(comboBox), "activated", Q_ARG(int, index));
  }
  bool primaryEnabled() { return item("actionEditorPrimary")->isEnabled(); }

  // Declared before the engine so that it outlives it: the lambda below appends to this list for
  // as long as the engine can warn.
  QList<QQmlError> warnings;
  QQmlEngine engine;
  const QMetaObject::Connection warningsCaught = QObject::connect(
      &engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& more) { warnings += more; });
  // Comes after the engine so that the window is destroyed first. The dialog pointer below refers
  // to an object inside this window and is valid only as long as the window is.
  std::unique_ptr<QQuickWindow> window;
  QObject* dialog = nullptr;
};

// Gives the position of a type in the catalogue, which is the index the type combo box reports, or
// -1 for an unknown type.
int typeIndexOf(const char* type) {
  for (int i = 0; i < actionTypeCatalog().size(); ++i)
    if (actionTypeCatalog()[i].type == QLatin1String(type)) return i;
  return -1;
}

TEST_F(ActionEditorDialogTest, ADelayIsAddedWithItsDefaultAndZeroKeepsSaveDisabled) {
  ActionEditorState state(std::nullopt, kTargets, 2);
  open(&state);
  EXPECT_EQ(text("actionEditorTitle"), "Add Action");
  EXPECT_EQ(text("actionTypeError"), "Please select an action type");
  EXPECT_TRUE(item("actionTypeInput")->hasActiveFocus());
  EXPECT_FALSE(primaryEnabled());

  choose("actionTypeInput", typeIndexOf("delay"));
  EXPECT_FALSE(shown("actionTypeError"));
  EXPECT_FALSE(shown("targetSection"));
  EXPECT_EQ(text("numberInput_milliseconds"), "50");
  EXPECT_TRUE(primaryEnabled());

  // Zero is a whole number but not a positive one, so the field shows its error and the button is
  // disabled until 75 replaces it.
  test::typeInto(item("numberInput_milliseconds"), "0");
  EXPECT_FALSE(primaryEnabled());
  EXPECT_EQ(text("fieldError_milliseconds"), "Please enter a valid positive number");
  test::typeInto(item("numberInput_milliseconds"), "75");
  EXPECT_FALSE(shown("fieldError_milliseconds"));

  // The signal is declared in QML and has no C++ member to point to, so the spy needs the string
  // form with the exact parameter types.
  QSignalSpy saved(dialog, SIGNAL(actionSaved(QVariant, int)));
  QMetaObject::invokeMethod(item("actionEditorPrimary"), "clicked");
  ASSERT_EQ(saved.count(), 1);
  // In QML the action is a plain object (its numbers JavaScript numbers).
  const QVariantMap json = saved.first().at(0).value<QJSValue>().toVariant().toMap();
  EXPECT_EQ(json.value("type"), "delay");
  EXPECT_EQ(json.value("parameters").toMap().value("milliseconds").toInt(), 75);
  // The 2 given to the state's constructor comes back unchanged beside the action, so the receiver
  // knows which position was edited.
  EXPECT_EQ(saved.first().at(1).toInt(), 2);
  EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
}

TEST_F(ActionEditorDialogTest, AnEditedPasteShowsItsTargetAndTakesAPlaceholderAtTheCursor) {
  ActionEditorState state(SequenceAction{"pasteToTargetSimple", "field_2",
                                         Json::parse(R"({"text": "Befund: "})"), std::nullopt},
                          kTargets, 5);
  open(&state);
  EXPECT_EQ(text("actionEditorTitle"), "Edit Action");
  EXPECT_EQ(text("actionEditorPrimary"), "Save Changes");
  EXPECT_EQ(item("targetInput")->property("currentText").toString(), "Diagnosen");
  QQuickItem* field = item("textInput_text");
  EXPECT_EQ(field->property("text").toString(), "Befund: ");

  field->forceActiveFocus();
  // The cursor goes behind the 8 characters of "Befund: ". Inserting the 9 characters of
  // "{history}" there must leave it at 8 + 9 = 17, after the placeholder.
  field->setProperty("cursorPosition", 8);
  QMetaObject::invokeMethod(item("placeholderMenuButton"), "clicked");
  QQuickItem* history = nullptr;
  // The menu entry may not exist right after the click, so the test waits until it can be found.
  ASSERT_TRUE(test::waitUntil([&] {
    history = test::findWindowItem(window.get(), "placeholder_history");
    return history != nullptr;
  }));
  QMetaObject::invokeMethod(history, "triggered");
  EXPECT_EQ(field->property("text").toString(), "Befund: {history}");
  EXPECT_EQ(field->property("cursorPosition").toInt(), 17);

  QSignalSpy saved(&state, &ActionEditorState::saved);
  QMetaObject::invokeMethod(item("actionEditorPrimary"), "clicked");
  ASSERT_EQ(saved.count(), 1);
  EXPECT_EQ(saved.first().at(0).value<SequenceAction>().parameters,
            Json::parse(R"({"text": "Befund: {history}"})"));
  test::saveScreenshot(window.get(), "action_editor_dialog_edit");
}

TEST_F(ActionEditorDialogTest, TargetSectionShowsLoadingThenTheWarningWithoutTargets) {
  // A missing target list means that the targets are still loading. The empty list set below means
  // that they are loaded and there are none, which shows the warning card instead.
  ActionEditorState state(std::nullopt, std::nullopt, 0);
  open(&state);
  choose("actionTypeInput", typeIndexOf("clickTarget"));
  EXPECT_TRUE(shown("targetsLoadingCard"));
  state.setTargets({});
  EXPECT_FALSE(shown("targetsLoadingCard"));
  EXPECT_TRUE(shown("noTargetsCard"));
  EXPECT_FALSE(shown("targetInput"));
  state.setTargets(kTargets);
  EXPECT_TRUE(shown("targetInput"));
  EXPECT_EQ(text("targetError"), "Please select a target");
  choose("targetInput", 0);
  EXPECT_FALSE(shown("targetError"));
  EXPECT_TRUE(primaryEnabled());
}

TEST_F(ActionEditorDialogTest, SkipAndPreprocessingInputsReachTheState) {
  ActionEditorState state(std::nullopt, kTargets, 0);
  open(&state);
  choose("actionTypeInput", typeIndexOf("pasteToFocused"));
  item("textInput_text")->setProperty("text", "{icd}");  // a text area: no edit signal of its own
  EXPECT_TRUE(primaryEnabled());

  // Setting "checked" from code does not emit "toggled", so the signal is sent by hand to tell the
  // state about the switch.
  item("skipSwitch")->setProperty("checked", true);
  QMetaObject::invokeMethod(item("skipSwitch"), "toggled");
  EXPECT_EQ(text("skipExpressionError"), "Please enter a placeholder expression");
  test::typeInto(item("skipExpressionInput"), "{a[1][2]}");
  EXPECT_EQ(text("skipExpressionError"), "Only one array index is allowed per expression");
  EXPECT_FALSE(primaryEnabled());
  test::typeInto(item("skipExpressionInput"), "{icd}");
  EXPECT_FALSE(shown("skipExpressionError"));

  item("preprocessingEnable")->setProperty("checked", true);
  QMetaObject::invokeMethod(item("preprocessingEnable"), "toggled");
  EXPECT_EQ(text("preprocessingTypeError"), "Please select a transformation type");
  EXPECT_FALSE(primaryEnabled());
  choose("preprocessingType", 1);  // Join JSON Keys
  // With no delimiter entered, the warning and the note are shown, yet the button stays enabled:
  // an empty delimiter is allowed and only advised against.
  EXPECT_TRUE(shown("preprocessingWarning"));
  EXPECT_TRUE(shown("preprocessingEmptyDelimiterNote"));
  EXPECT_EQ(text("preprocessingPreviewText"), "{icd}");
  EXPECT_TRUE(primaryEnabled());
  test::typeInto(item("preprocessingDelimiter"), ", ");
  EXPECT_FALSE(shown("preprocessingWarning"));
  test::saveScreenshot(window.get(), "action_editor_dialog_preprocessing");
  // The skip condition ends up as the parameter "skipIfEmpty", while the preprocessing has its own
  // object beside the parameters. The target is written as an explicit null.
  EXPECT_EQ(state.buildAction().toJson(), Json::parse(R"({"type":"pasteToFocused",
      "targetId":null,"parameters":{"text":"{icd}","skipIfEmpty":"{icd}"},
      "preprocessingConfig":{"type":"join_json_keys","delimiter":", "}})"));
}

TEST_F(ActionEditorDialogTest, CancelTellsTheStateAndSavesNothing) {
  ActionEditorState state(std::nullopt, kTargets, 0);
  open(&state);
  choose("actionTypeInput", typeIndexOf("ensureWindowFocus"));
  QSignalSpy cancelled(&state, &ActionEditorState::cancelled);
  QSignalSpy saved(&state, &ActionEditorState::saved);
  QMetaObject::invokeMethod(item("actionEditorCancel"), "clicked");
  // Cancelling must reach the state as its own signal. The chosen type already makes a complete
  // action, so the zero count for saved is not due to an invalid form.
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_EQ(saved.count(), 0);
}

}  // namespace
}  // namespace tirva
