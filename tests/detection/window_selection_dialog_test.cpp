/*
 * Tests the window choice dialog on two levels: the QML dialog in a real QQuickWindow bound to a
 * state object, and that state object alone. The fixture's open() builds a state from kWindows,
 * loads the dialog around it and waits until it is fully open. The tests then find items by object
 * name, send mouse or key events and read the answer from the state's result task. Warnings of the
 * QML engine are collected along the way and must stay empty.
 */
#include "app/core/language_state.h"
#include "app/core/qml_translations.h"
#include "app/detection/window_selection_dialog_state.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Walks the visual tree: list delegates and popup contents have no object parent to find
// them by.
QQuickItem* findVisual(QQuickItem* root, const QString& name) {
  // A null root gives null, so a search inside an item that was not found does not crash by
  // itself.
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  // The search goes depth first in child order and the first match wins, so a name used in several
  // entries must be looked up from its own entry.
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findVisual(child, name)) return found;
  return nullptr;
}

// The first entry has a patient, the second none. The second covers the fallback, where the title
// moves up to the primary line and the process name takes the secondary one.
const QList<WindowInfo> kWindows{
    {0x101, "Praxis Dr. Kern – Akte", "praxis.exe", QStringLiteral("Mustermann, Erika")},
    {0x202, "Praxis Dr. Kern – Wartezimmer", "praxis.exe", std::nullopt},
};

// The dialog in a window of its own, as the hotkey flow opens it over the application window.
class WindowSelectionDialogTest : public ::testing::Test {
protected:
  // The warnings are connected before a component is loaded, so those raised while loading are
  // collected too.
  void SetUp() override {
    QObject::connect(&engine, &QQmlEngine::warnings,
                     [this](const QList<QQmlError>& warnings) { qmlWarnings += warnings; });
    engine.addImportPath(QStringLiteral("qrc:/"));
  }

  void open(const QString& message = {}) {
    // The old window must go before its state: the dialog in it still refers to the state that the
    // next line destroys.
    window.reset();
    state = std::make_unique<WindowSelectionDialogState>(kWindows, message);
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      import Tirva.Detection
      ApplicationWindow {
        id: window
        required property var selectionState
        width: 800; height: 600; visible: true
        WindowSelectionDialog { objectName: "dialog"; dialogState: window.selectionState }
      })",
                      QUrl());
    // The property is required, so it has to be passed at creation. The caller owns the created
    // object; if creation fails the cast gives null and the assertion prints the component's
    // errors.
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{QStringLiteral("selectionState"), QVariant::fromValue<QObject*>(state.get())}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    dialog = window->findChild<QObject*>(QStringLiteral("dialog"));
    QMetaObject::invokeMethod(dialog, "open");
    // A popup reports opened only once its enter transition has ended, so later clicks meet a
    // dialog that no longer moves.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  }

  QQuickItem* item(const QString& name) {
    // Climbs to the topmost visual item first, because popup contents hang in the window's overlay
    // and not below the page that declares them.
    QQuickItem* root = window->contentItem();
    while (root->parentItem()) root = root->parentItem();
    return findVisual(root, name);
  }

  void click(QQuickItem* target) {
    ASSERT_TRUE(target);
    // The click position is in scene coordinates: an item of 200 by 40 at (100, 300) is clicked at
    // (200, 320). A failed assertion above leaves only this helper, not the calling test.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
  }

  std::optional<WindowInfo> result() { return test::runTask(state->result()); }

  // The order of the members matters. The preferences file lies in the folder, the translations
  // use the engine and the language, and the window comes after the state so that it is destroyed
  // before it.
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath("prefs.ini")};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  QList<QQmlError> qmlWarnings;
  QQmlEngine engine;
  QmlTranslations translations{engine, *language};
  std::unique_ptr<WindowSelectionDialogState> state;
  std::unique_ptr<QQuickWindow> window;
  // Belongs to the window's object tree and is looked up again by each open().
  QObject* dialog = nullptr;
};

TEST_F(WindowSelectionDialogTest, EntriesShowThePatientAboveTheTitleAndAClickChooses) {
  open(QStringLiteral("Mehrere passende Fenster gefunden. Bitte waehlen:"));
  QQuickItem* first = item("windowChoice:0");
  ASSERT_TRUE(first);
  const auto text = [](QQuickItem* entry, const char* label) {
    return findVisual(entry, QString::fromLatin1(label))->property("text").toString();
  };
  EXPECT_EQ(text(first, "windowChoicePrimary"), "Mustermann, Erika");
  EXPECT_EQ(findVisual(first, "windowChoicePrimary")->property("font").value<QFont>().weight(),
            QFont::DemiBold);
  EXPECT_EQ(text(first, "windowChoiceSecondary"), "Praxis Dr. Kern – Akte");
  QQuickItem* second = item("windowChoice:1");
  EXPECT_EQ(text(second, "windowChoicePrimary"), "Praxis Dr. Kern – Wartezimmer");
  EXPECT_EQ(text(second, "windowChoiceSecondary"), "praxis.exe");
  EXPECT_EQ(dialog->property("header").value<QQuickItem*>()->property("text"),
            "PVS-Fenster auswählen");
  EXPECT_TRUE(item("windowSelectionMessage")->isVisible());
  test::saveScreenshot(window.get(), "window_selection_dialog");

  // The state has its answer from the click, while the dialog may still run its exit transition;
  // hence the wait for it to become invisible.
  click(second);
  EXPECT_EQ(result(), kWindows[1]);
  EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
  // The text after the check is evaluated only on failure, so first() is not called on an empty
  // list.
  EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.first().toString().toStdString();
}

TEST_F(WindowSelectionDialogTest, EscapeCancelAndAClickBesideCloseWithoutAChoice) {
  // The closures capture by reference and look up the window when called, so each acts on the
  // dialog that the loop has just opened anew.
  const QList<std::function<void()>> dismissals{
      [&] { QTest::keyClick(window.get(), Qt::Key_Escape); },
      [&] { click(item("windowSelectionCancel")); },
      [&] { QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 5)); },
  };
  for (const auto& dismiss : dismissals) {
    open();
    EXPECT_FALSE(item("windowSelectionMessage")->isVisible());
    dismiss();
    EXPECT_EQ(result(), std::nullopt);
    EXPECT_FALSE(state->isOpen());
  }
  EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.first().toString().toStdString();
}

TEST(WindowSelectionDialogStateTest, ClosesOnceAndIgnoresIndexesOutsideTheList) {
  WindowSelectionDialogState state(kWindows);
  // kWindows has the indexes 0 and 1, so 7 must leave the state open and undecided.
  state.choose(7);
  EXPECT_TRUE(state.isOpen());
  state.choose(0);
  state.dismiss();  // the dialog's own close after a choice changes nothing
  EXPECT_EQ(test::runTask(state.result()), kWindows[0]);
  // Asking again gives the same answer; reading the result does not use it up.
  EXPECT_EQ(test::runTask(state.result()), kWindows[0]);
}

TEST(WindowSelectionDialogStateTest, ADialogThatGoesAwayOpenAnswersNoChoice) {
  auto state = std::make_unique<WindowSelectionDialogState>(kWindows);
  // The outer optional says whether an answer has come, the inner one is the answer. An empty
  // inner value means closed without a choice.
  std::optional<std::optional<WindowInfo>> answer;
  const auto wait = [&]() -> QCoro::Task<> { answer = co_await state->result(); };
  // A QCoro task starts at once, so it is already waiting for the result when the state is
  // destroyed. The lambda must outlive it, since the coroutine reaches its captures through the
  // lambda object.
  QCoro::Task<> waiting = wait();
  state.reset();
  EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::nullopt);
}

}  // namespace
}  // namespace tirva
