/*
 * Drives the shell's real QML window through the navigator and checks what follows on screen:
 * which pages exist, where toasts lie, which locale applies and how dialogs open and go. The base
 * fixture opens the settings page, and derived fixtures add a window-choice presenter or a dialog
 * written to a temporary QML file. Route changes animate, so tests wait for the page stack to
 * settle before they read the current page. QPointers show when a page or state has really been
 * destroyed.
 */
#include "app/core/language_state.h"
#include "app/detection/window_selection_presenter.h"
#include "app/platform/storage/preferences_store.h"
#include "app/shell/navigator.h"
#include "app/shell/page_states.h"
#include "app/shell/screen_services.h"
#include "app/ui/screen_state.h"

#include "tests/auth/screen_fixture.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace tirva {
namespace {

// The shell's window with the screens' services; the routes used here show placeholder pages.
class AppWindowTest : public test::ScreenFixture {
protected:
  void SetUp() override {
    test::ScreenFixture::SetUp();
    show("/settings");
  }

  QQuickItem* stack() const { return test::findItem(window.get(), QStringLiteral("routeStack")); }
  // The stack is busy while a page transition runs. Until that ends, the current page may still be
  // moving and the old one may still exist.
  bool settled() const {
    return test::waitUntil([this] { return !stack()->property("busy").toBool(); });
  }
  QQuickItem* backButton() const { return test::findItem(page(), QStringLiteral("appBarBack")); }
};

// Covers the ways off the stack one after another: pop returns to /settings, replace leaves just
// /profile, and replaceAll clears /profile and /automatisierung together, which is why the depth
// ends at 1.
TEST_F(AppWindowTest, APageLeavingTheStackForGoodIsDestroyed) {
  navigator.push("/settings/hotkeys");
  ASSERT_TRUE(settled());
  // Taken after the stack has settled, and held weakly: the pointer turns null when the page is
  // deleted, whereas a page that was merely hidden would keep it set.
  QPointer<QQuickItem> popped = page();
  navigator.pop();
  EXPECT_TRUE(test::waitUntil([&] { return popped.isNull(); }));

  QPointer<QQuickItem> replaced = page();
  navigator.replace("/profile");
  EXPECT_TRUE(test::waitUntil([&] { return replaced.isNull(); }));

  navigator.push("/automatisierung");
  ASSERT_TRUE(settled());
  QPointer<QQuickItem> covered = page();
  navigator.replaceAll("/home");
  EXPECT_TRUE(test::waitUntil([&] { return covered.isNull(); }));
  EXPECT_EQ(stack()->property("depth").toInt(), 1);
}

TEST_F(AppWindowTest, TheBackButtonGoesBackEverywhereButOnTheHomeScreen) {
  ASSERT_TRUE(settled());
  ASSERT_TRUE(backButton());
  EXPECT_FALSE(backButton()->isVisible());  // nothing to go back to

  navigator.push("/settings/hotkeys");
  ASSERT_TRUE(settled());
  ASSERT_TRUE(backButton()->isVisible());
  // The signal is raised directly, without a mouse event. The navigator's route changes at once,
  // so the check needs no wait; the page transition follows later.
  QMetaObject::invokeMethod(backButton(), "clicked");
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/settings"));

  // Here /settings lies underneath, so there would be a page to go back to; the home screen hides
  // the button all the same.
  navigator.push("/home");
  ASSERT_TRUE(settled());
  EXPECT_FALSE(backButton()->isVisible());
}

// Toasts stack in the window's bottom right corner: two at once cover neither each other nor the
// top of the page, where the header and the first row of a list are.
TEST_F(AppWindowTest, ToastsStackWithoutCoveringEachOtherOrTheTopOfThePage) {
  ASSERT_TRUE(settled());
  services.showToast(QStringLiteral("info"),
                     QStringLiteral("Dieser Patient wird in 5 Minuten "
                                    "gelöscht"),
                     QString(), 5000);
  services.showToast(QStringLiteral("success"), QStringLiteral("Export erfolgreich"),
                     QStringLiteral("Datei exportiert: TIRVA.gdt"), 5000);
  // Where the two toasts are once the layout has settled: the same twice in a row.
  QList<QRectF> toasts;
  QList<QRectF> before;
  // Each pass moves the last measurement to before and measures again. If a toast is missing or
  // has no height yet, the pass ends early with an incomplete list, which can't equal a complete
  // one next time. So success needs two full, identical measurements in a row.
  ASSERT_TRUE(test::waitUntil([&] {
    before = std::exchange(toasts, {});
    for (const char* name : {"toast:info", "toast:success"}) {
      QQuickItem* toast = test::findVisualItem(window->contentItem(), QString::fromLatin1(name));
      if (!toast || toast->height() <= 0) return false;
      toasts << QRectF(toast->mapToScene(QPointF(0, 0)), toast->size());
    }
    // Gives a running animation time to move the toasts between two passes; measured back to back,
    // they could look settled while still sliding.
    QTest::qWait(20);
    return toasts == before;
  }));
  test::saveScreenshot(window.get(), "toasts");
  // The indexes follow the names in the loop above: 0 is the info toast shown first, 1 the success
  // toast shown after it.
  EXPECT_FALSE(toasts[0].intersects(toasts[1])) << toasts[0].y() << " " << toasts[1].y();
  EXPECT_LT(toasts[0].bottom(), toasts[1].top());  // the newest at the bottom
  const qreal topRow = 56 + 80;  // the app bar and a first row of a list beneath it
  for (const QRectF& toast : toasts) {
    EXPECT_GT(toast.top(), topRow);
    EXPECT_LE(toast.right(), window->width() - 16);
    EXPECT_LE(toast.bottom(), window->height() - 16);
  }
}

// A JavaScript object handed to C++ can arrive wrapped as a QJSValue, which code expecting a
// QVariantMap can't read. The nested list and map are checked too, since converting just the outer
// level would not be enough.
TEST_F(AppWindowTest, RouteArgumentsFromQmlArePlainForEveryReader) {
  ASSERT_TRUE(settled());
  QQmlComponent caller(&engine);
  caller.setData(R"(
      import QtQml
      QtObject {
          required property var navigator
          Component.onCompleted: navigator.push("/automatisierung/group-configuration",
                                                { sequence: [{ type: "click" }] })
      })",
                 QUrl());
  // The push sits in Component.onCompleted, which runs during creation, so the route is already
  // current when this call returns. The navigator is a required property and has to be passed in
  // here.
  std::unique_ptr<QObject> pusher(
      caller.createWithInitialProperties({{"navigator", QVariant::fromValue(&navigator)}}));
  ASSERT_TRUE(pusher) << caller.errorString().toStdString();
  const QVariant arguments = navigator.current()->arguments;
  ASSERT_EQ(arguments.typeId(), QMetaType::QVariantMap);
  EXPECT_EQ(arguments.toMap().value("sequence").toList().value(0).toMap().value("type"),
            QVariant(QStringLiteral("click")));
  ASSERT_TRUE(settled());
  EXPECT_EQ(page()->property("screenName").toString(), QStringLiteral("GroupConfigurationScreen"));
}

// English keeps the German locale. It comes right after French in the table, so its row passes
// only if the switch really sets de_DE again; a French locale left in place would fail it.
TEST_F(AppWindowTest, TheFramesLocaleFollowsTheLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"fr", "fr_FR"}, {"en", "de_DE"}, {"de", "de_DE"}};
  for (const auto& [languageCode, locale] : cases) {
    test::runTask(language->setLanguage(languageCode));
    EXPECT_EQ(window->property("locale").value<QLocale>().name(), QString::fromUtf8(locale))
        << languageCode;
    // The default QLocale is checked beside the window's, because C++ code that formats numbers or
    // dates without naming a locale uses that one.
    EXPECT_EQ(QLocale().name(), QString::fromUtf8(locale)) << languageCode;
  }
  // The toolkit's own texts follow too.
  test::runTask(language->setLanguage("fr"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
  test::runTask(language->setLanguage("en"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
}

// The stack goes from /settings, hotkeys, hotkeys to /settings, /profile in one step. Popping
// first and pushing afterwards would briefly show the settings page and raise the change count
// above 1.
TEST_F(AppWindowTest, RoutesRemovedUnderANewOneNeverShowThePageBelowThem) {
  navigator.push("/settings/hotkeys");
  navigator.push("/settings/hotkeys");
  ASSERT_TRUE(settled());
  // Created after the two pushes have settled, so their own page changes are not counted.
  QSignalSpy shown(stack(), SIGNAL(currentItemChanged()));

  navigator.pushRemovingWhile("/profile", {},
                              [](const Route& route) { return route.name == "/settings/hotkeys"; });
  ASSERT_TRUE(settled());
  EXPECT_EQ(shown.count(), 1);  // straight to the new page
  EXPECT_EQ(stack()->property("depth").toInt(), 2);
  EXPECT_EQ(page()->objectName(), "page:/profile");
  navigator.pop();
  ASSERT_TRUE(settled());
  EXPECT_EQ(page()->objectName(), "page:/settings");
}

// The hotkey flow's choice among practice-system windows, over the shell's window.
class WindowSelectionHostTest : public AppWindowTest {
protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    // Makes the window the presenter's host. Without one the presenter answers with no choice at
    // once and no dialog appears.
    window->setProperty("windowSelection", QVariant::fromValue<QObject*>(&presenter));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  QQuickItem* dialogItem(const QString& name) { return windowItem(name); }
  // Looked up by name each time, because the dialog exists only around a choice. The opened
  // property turns true once the enter transition is over, so a click then meets items that have
  // stopped moving.
  bool dialogOpen() {
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("windowSelectionDialog"));
    return dialog && dialog->property("opened").toBool();
  }

  // Title and program are the same in both entries; just the number and the patient text tell them
  // apart, so an answer matched by title could not pass.
  const QList<WindowInfo> windows{
      {0x101, "Praxis Dr. Kern - Akte", "praxis.exe", QStringLiteral("Schmidt | Eva | 05.03.1980")},
      {0x202, "Praxis Dr. Kern - Akte", "praxis.exe", QStringLiteral("Meier | Hans | 01.02.1970")}};
  WindowSelectionPresenter presenter;
};

TEST_F(WindowSelectionHostTest, TheChosenWindowIsAnsweredAndTheDialogGoes) {
  // The outer optional says whether an answer has come, the inner one whether a window was chosen.
  // A cancelled dialog therefore gives a set outer value holding nullopt.
  std::optional<std::optional<WindowInfo>> answer;
  // The closure has a name because the coroutine reads its captures through it after suspending; a
  // temporary lambda would be gone by then.
  const auto choose = [&]() -> QCoro::Task<> { answer = co_await presenter.choose(windows); };
  // A QCoro task starts when it is called, so the request is already made before the wait below
  // runs the event loop.
  QCoro::Task<> choosing = choose();
  ASSERT_TRUE(test::waitUntil([&] { return dialogOpen(); }));
  QQuickItem* second = dialogItem(QStringLiteral("windowChoice:1"));
  ASSERT_TRUE(second);
  const QPointF centre = second->mapToScene(QPointF(second->width() / 2, second->height() / 2));
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
  ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, windows[1]);
  // Closing is not enough: the dialog object itself has to leave the window.
  EXPECT_TRUE(test::waitUntil(
      [&] { return !window->findChild<QObject*>(QStringLiteral("windowSelectionDialog")); }));
}

TEST_F(WindowSelectionHostTest, EscapeClosesWithoutAChoice) {
  std::optional<std::optional<WindowInfo>> answer;
  const auto choose = [&]() -> QCoro::Task<> { answer = co_await presenter.choose(windows); };
  QCoro::Task<> choosing = choose();
  ASSERT_TRUE(test::waitUntil([&] { return dialogOpen(); }));
  QTest::keyClick(window.get(), Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::nullopt);
}

// The task has to finish by itself with nullopt; if it waited for a host, the caller would hang.
TEST(WindowSelectionPresenterTest, WithoutAHostNobodyIsAskedAndThereIsNoChoice) {
  WindowSelectionPresenter presenter;
  EXPECT_FALSE(presenter.hasHost());
  EXPECT_EQ(test::runTask(presenter.choose({{0x101, "Praxis", "praxis.exe", std::nullopt}})),
            std::nullopt);
}

// A dialog state as the services hand one over: the dialog calls dismiss() when it closes.
class DismissCountingState : public QObject {
  Q_OBJECT
public:
  // Invokable because the dialog's onClosed handler calls it by name from QML.
  Q_INVOKABLE void dismiss() { ++dismissals; }
  int dismissals = 0;
};

// The shell's window with a dialog opened by the services over a state that counts dismissals.
class ServicesDialogTest : public AppWindowTest {
protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    ASSERT_TRUE(settled());
    QFile file(folder.filePath(QStringLiteral("ProbeDialog.qml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(
      import QtQuick.Controls
      Dialog {
          objectName: "probeDialog"
          required property var dialogState
          closePolicy: Popup.CloseOnEscape
          onClosed: dialogState.dismiss()
      })");
    // Closed before the dialog is requested, so that the buffered text is on disk when the QML
    // engine reads the file.
    file.close();
    auto* state = new DismissCountingState;
    // Only watches the state. The tests never delete it, so a null pointer later proves that the
    // services released it.
    released = state;
    ASSERT_TRUE(services.showDialog(state, QUrl::fromLocalFile(file.fileName()).toString()));
    ASSERT_TRUE(test::waitUntil([&] {
      QObject* dialog = window->findChild<QObject*>(QStringLiteral("probeDialog"));
      return dialog && dialog->property("opened").toBool();
    }));
  }

  test::TempFolder folder;
  QPointer<DismissCountingState> released;
};

TEST_F(ServicesDialogTest, ClosesAndItsStateIsReleasedWithoutAWarning) {
  QTest::keyClick(window.get(), Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return released.isNull(); }));
}

// The window goes while the dialog is still in its closing transition (the application quits
// right after a choice): the popup's last signal finds no handler, and the state is released.
TEST_F(ServicesDialogTest, AWindowClosedWhileTheDialogClosesLeavesNoWarning) {
  QTest::keyClick(window.get(), Qt::Key_Escape);
  // There is deliberately no wait after the key press; it would let the closing transition finish,
  // and the case would be the same as the one above.
  window.reset();
  EXPECT_TRUE(test::waitUntil([&] { return released.isNull(); }));
}

// A state that counts its disposals.
class CountingState : public ScreenState {
public:
  CountingState(ScreenNavigation& navigation, const LanguageState& language, int& disposals)
      : ScreenState(navigation, language), disposals_(disposals) {}

protected:
  void disposeState() override { ++disposals_; }

private:
  // A reference to the test's own variable, because the count is read after the state has been
  // deleted.
  int& disposals_;
};

// Follows one state through being covered, uncovered and replaced. Disposal belongs to the page's
// end, not to its visibility, so the count stays 0 until the replace.
TEST_F(AppWindowTest, AStateIsDisposedOnceWhenItsPageGoesAndGoesWithIt) {
  ASSERT_TRUE(settled());
  int disposals = 0;
  QPointer<CountingState> state = new CountingState(navigator, *language, disposals);
  EXPECT_TRUE(state->isShown());
  PageStates().keepWithPage(state, page());
  navigator.push("/settings/hotkeys");
  ASSERT_TRUE(settled());
  EXPECT_EQ(disposals, 0);  // covered, not gone

  navigator.pop();
  // By now /settings is the sole route, and popping it changes nothing; the state must survive the
  // attempt.
  navigator.pop();  // the first route stays
  EXPECT_FALSE(state->isDisposed());
  navigator.replace("/profile");
  ASSERT_TRUE(test::waitUntil([&] { return state.isNull(); }));
  EXPECT_EQ(disposals, 1);

  // A page still on the stack when the window closes goes with it.
  int closing = 0;
  QPointer<CountingState> last = new CountingState(navigator, *language, closing);
  PageStates().keepWithPage(last, page());
  window.reset();
  // Deletions put off with deleteLater wait for an event loop, and none runs between the reset and
  // the checks. Sending the deferred deletes by hand carries them out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // as main does
  EXPECT_TRUE(last.isNull());
  EXPECT_EQ(closing, 1);
}

// The /login route stays on top throughout, so it is the disposal alone that turns isShown false.
TEST(ScreenStateTest, ADisposedStateIsNoLongerShownAndDisposesOnlyOnce) {
  test::TempFolder folder;
  SettingsPreferencesStore preferences(folder.filePath(QStringLiteral("preferences.ini")));
  const std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  Navigator navigator;
  navigator.push("/login");
  int disposals = 0;
  CountingState state(navigator, *language, disposals);
  EXPECT_TRUE(state.isShown());
  state.dispose();
  state.dispose();
  EXPECT_EQ(disposals, 1);
  EXPECT_FALSE(state.isShown());
}

// The real sign-in pages: their states live exactly as long as their pages.
using ScreenPagesTest = test::ScreenFixture;

TEST_F(ScreenPagesTest, AScreensStateGoesWithItsPage) {
  show("/login");
  click("registerButton");
  ASSERT_TRUE(waitForRoute("/register"));
  QPointer<QObject> registration = screenState();
  // Without this check a state that was never found would make the later wait for null pass at
  // once.
  ASSERT_TRUE(registration);
  navigator.pop();
  ASSERT_TRUE(waitForRoute("/login"));
  EXPECT_TRUE(test::waitUntil([&] { return registration.isNull(); }));
}

// The button has to be visible before it is clicked, since the raised signal would work on a
// hidden one as well.
TEST_F(ScreenPagesTest, SecondFactorSettingsOpenedFromSettingsHaveAWayBack) {
  show("/settings");
  navigator.push("/mfa-setup");
  ASSERT_TRUE(waitForRoute("/mfa-setup"));
  ASSERT_TRUE(visible("appBarBack"));
  click("appBarBack");
  EXPECT_TRUE(waitForRoute("/settings"));
}

}  // namespace
}  // namespace tirva

#include "app_window_test.moc"
