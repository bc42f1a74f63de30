/*
 * Exercises navigation and the handling of deep links, mostly without a window. A Navigator keeps
 * a stack of routes and tells its observers about pushes, replacements and pops; RouteObserver
 * passes covering and uncovering on to subscribed screens, and HomeReachedObserver turns the
 * arrival at /home into the release of a DeepLinkQueue. The queue calls the function given to
 * setDrain, through which DeepLinkDrain works off the links one by one. Deferred work runs when a
 * test advances its ManualClock. The last test loads the QML window and compares its page stack
 * with the navigator's.
 */
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/shell/app_shell.h"
#include "app/shell/deep_link_queue.h"
#include "app/shell/navigator.h"
#include "app/shell/route_observer.h"
#include "app/shell/route_table.h"

#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <cstring>
#include <new>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

// Writes each event as one line that starts with the tag, with "-" where there is no previous
// route. The log is held by reference, so two observers can share one list and show the order in
// which they were told; the list must outlive them.
struct RecordingObserver : NavigatorObserver {
  explicit RecordingObserver(QString tag, QStringList& events) : tag(std::move(tag)), log(events) {}
  void didPush(const Route& route, const Route* previous) override {
    log << tag + " push " + route.name + " over " + (previous ? previous->name : "-");
  }
  void didReplace(const Route& route, const Route& old) override {
    log << tag + " replace " + old.name + " by " + route.name;
  }
  void didPop(const Route& route, const Route* previous) override {
    log << tag + " pop " + route.name + " to " + (previous ? previous->name : "-");
  }
  QString tag;
  QStringList& log;
};

TEST(NavigatorTest, APushRemovingRoutesReplacesThemInOneChangeAndKeepsTheFirst) {
  Navigator navigator;
  QStringList events;
  RecordingObserver observer("a", events);
  navigator.push("/home");
  navigator.push("/conversation", QVariantMap{{"n", 1}});
  navigator.push("/conversation", QVariantMap{{"n", 2}});
  // Attached after the three pushes, so the log holds just what the removal causes.
  navigator.addObserver(&observer);
  int changes = 0;
  QObject::connect(&navigator, &Navigator::changed, [&changes] { ++changes; });
  QList<int> replaced;
  QObject::connect(&navigator, &Navigator::replacedRoutes,
                   [&replaced](int count, const QString&, const QVariant&) { replaced << count; });
  const auto conversation = [](const Route& route) { return route.name == "/conversation"; };

  // The stack /home, n=1, n=2 becomes /home, n=3. Both matching routes count as replaced, which
  // gives two observer events but a single changed signal, and /home ends the removal because it
  // does not match.
  navigator.pushRemovingWhile("/conversation", QVariantMap{{"n", 3}}, conversation);
  EXPECT_EQ(navigator.depth(), 2);
  EXPECT_EQ(navigator.current()->arguments.toMap().value("n"), 3);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(replaced, QList<int>{2});
  EXPECT_EQ(events, (QStringList{"a replace /conversation by /conversation",
                                 "a replace /conversation by /conversation"}));

  // Nothing to remove: a plain push. The first route is never removed.
  events.clear();
  navigator.pushRemovingWhile("/settings", {},
                              [](const Route& route) { return route.name == "/settings"; });
  EXPECT_EQ(events, QStringList{"a push /settings over /conversation"});
  navigator.replaceAll("/conversation");
  // The one route left matches the condition itself and still stays, so the depth goes from 1 to
  // 2.
  navigator.pushRemovingWhile("/conversation", {}, conversation);
  EXPECT_EQ(navigator.depth(), 2);
  navigator.removeObserver(&observer);
}

TEST(NavigatorTest, TellsObserversInTheirOrderAndNeverPopsTheFirstRoute) {
  Navigator navigator;
  QStringList events;
  RecordingObserver first("a", events), second("b", events);
  navigator.addObserver(&first);
  navigator.addObserver(&second);

  navigator.push("/");
  navigator.replace("/login");
  navigator.push("/register");
  EXPECT_TRUE(navigator.pop());
  // With one route left, pop refuses and tells no observer, so the expected list ends with the pop
  // of /register.
  EXPECT_FALSE(navigator.pop());
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/login"));
  EXPECT_EQ(events, (QStringList{"a push / over -", "b push / over -", "a replace / by /login",
                                 "b replace / by /login", "a push /register over /login",
                                 "b push /register over /login", "a pop /register to /login",
                                 "b pop /register to /login"}));
}

TEST(NavigatorTest, AGoneShellLeavesNoObserverBehind) {
  test::TempFolder folder;
  SettingsPreferencesStore preferences(folder.filePath("prefs.ini"));
  ManualClock clock;
  DeepLinkQueue deepLinks;
  Navigator navigator;
  QStringList events;
  RecordingObserver later("later", events);
  {
    // The shell's memory is overwritten once it is gone: a call into an observer left behind
    // ends the test.
    alignas(AppShell) std::byte storage[sizeof(AppShell)];
    // Placement new lets the test end the shell's life by hand while its memory stays at hand to
    // be overwritten. The shell must have taken its observers off the navigator by the time its
    // destructor returns.
    auto* shell = new (storage) AppShell(navigator, deepLinks, clock, preferences, {}, {});
    navigator.push("/");
    shell->~AppShell();
    std::memset(storage, 0xA5, sizeof storage);
  }
  navigator.addObserver(&later);
  navigator.push("/home");
  navigator.pop();
  EXPECT_EQ(events, (QStringList{"later push /home over /", "later pop /home to /"}));
}

struct CoverRecorder : RouteAware {
  void didPushNext() override { events << "covered"; }
  void didPopNext() override { events << "uncovered"; }
  QStringList events;
};

TEST(RouteObserverTest, TellsASubscribedScreenWhenItIsCoveredAndUncovered) {
  Navigator navigator;
  RouteObserver observer;
  navigator.addObserver(&observer);
  navigator.push("/home");
  CoverRecorder home;
  // The subscription is tied to the id of the route on top, so /home has to be pushed before it.
  observer.subscribe(&home, navigator.current()->id);

  navigator.push("/settings");
  navigator.push("/settings/hotkeys");  // covers /settings, not /home again
  navigator.pop();
  navigator.pop();
  EXPECT_EQ(home.events, (QStringList{"covered", "uncovered"}));

  // home is declared after the observer and so is destroyed first; the observer must not keep a
  // pointer to it. The two further navigations then add no events.
  observer.unsubscribe(&home);
  navigator.push("/settings");
  navigator.pop();
  EXPECT_EQ(home.events.size(), 2);
}

TEST(DeepLinkQueueTest, QueuesTrimmedTirvaLinksOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"  TIRVA://duria?x=1 ", true},
      {"tirva://t2med", true},
      {"x://y", false},
      {"tirva:/missing", false},
      {"", false},
  };
  // The scheme is matched without regard to case or surrounding blanks, but it needs both slashes:
  // "tirva:/missing" fails.
  for (const auto& [text, expected] : cases) EXPECT_EQ(isTirvaDeepLink(text), expected) << text;

  DeepLinkQueue queue;
  int drains = 0;
  queue.setDrain([&] { ++drains; });
  // Of the three arguments one is a link. It is queued without its blanks but with its upper case
  // kept, and the drain is called once.
  queue.enqueueLaunchLinks(launchDeepLinks({"scribe_app", "  TIRVA://duria?x=1 ", "x://y"}));
  EXPECT_EQ(queue.pending(), QStringList{"TIRVA://duria?x=1"});
  EXPECT_EQ(drains, 1);
}

TEST(HomeReachedObserverTest, OnlyHomeReleasesTheQueueOnceAfterTheFrame) {
  for (const bool byReplacement : {false, true}) {
    ManualClock clock;
    DeepLinkQueue queue;
    int drains = 0;
    queue.setDrain([&] { ++drains; });
    Navigator navigator;
    HomeReachedObserver observer(queue, clock);
    navigator.addObserver(&observer);

    navigator.push("/");
    navigator.replace("/login");
    navigator.push("/settings");
    navigator.pop();
    // Time for any deferred release to run: none of the routes so far may have scheduled one.
    clock.advance(100ms);
    EXPECT_FALSE(queue.homeReached());

    // The gate and the second factor reach home by replacement.
    if (byReplacement)
      navigator.replace("/home");
    else
      navigator.push("/home");
    EXPECT_FALSE(queue.homeReached());  // not during the navigation itself
    // Advancing by zero runs what is already due without moving the time, which stands for the end
    // of the frame.
    clock.advance(0ms);
    EXPECT_TRUE(queue.homeReached());
    // Reaching home a second time must not drain again, so the count stays at 1.
    navigator.replaceAll("/home");
    clock.advance(0ms);
    EXPECT_EQ(drains, 1) << byReplacement;
  }
}

TEST(DeepLinkDrainTest, LinksWaitForHomeThenRunOneAfterAnotherInArrivalOrder) {
  ManualClock clock;
  DeepLinkQueue queue;
  QStringList started;
  QStringList finished;
  QList<DeepLinkRefusal> told;
  // The link is taken by value, so the coroutine still owns it when it resumes after the sleep.
  // Each link takes one second of manual time, which leaves room to queue more while it runs.
  DeepLinkDrain drain(
      [&](QString link) -> QCoro::Task<> {
        started << link;
        co_await clock.sleep(1s);  // the link's network and import
        finished << link;
      },
      [&](DeepLinkRefusal refusal) { told << refusal; });
  queue.setDrain([&] { drain.drain(queue); });

  queue.enqueueDeepLink("tirva://duria?patient_id=1");
  queue.enqueueDeepLink("tirva://duria?patient_id=2");
  EXPECT_TRUE(started.isEmpty());

  // Links queued earlier stay put until this call, which starts the first of them at once and
  // leaves the second waiting.
  queue.markHomeReached();
  EXPECT_EQ(started, QStringList{"tirva://duria?patient_id=1"});
  queue.enqueueDeepLink("tirva://duria?patient_id=3");  // joins the running drain
  EXPECT_EQ(started.size(), 1);

  clock.advance(1s);
  EXPECT_EQ(finished, QStringList{"tirva://duria?patient_id=1"});
  EXPECT_EQ(started.size(), 2);  // the second only after the first finished
  // Each sleep begins when the link before it has ended, so the second link finishes at 2 s and
  // the third at 3 s.
  clock.advance(1s);
  clock.advance(1s);
  EXPECT_EQ(finished, (QStringList{"tirva://duria?patient_id=1", "tirva://duria?patient_id=2",
                                   "tirva://duria?patient_id=3"}));
  EXPECT_FALSE(drain.isDraining());

  queue.enqueueDeepLink("tirva://duria?patient_id=4");  // after home: handled at once
  EXPECT_EQ(started.last(), QStringLiteral("tirva://duria?patient_id=4"));
  // A refusal joins the run too; it is told before the next link is read.
  queue.enqueueDeepLink("tirva://duria?patient_id=5");
  queue.enqueueRefusal(DeepLinkRefusal::tooLong);
  EXPECT_TRUE(told.isEmpty());
  // Ends the fourth link. The refusal was queued after the fifth link, yet it is told in this
  // step, while the fifth has just started and is still asleep.
  clock.advance(1s);
  EXPECT_EQ(told, QList<DeepLinkRefusal>{DeepLinkRefusal::tooLong});
  EXPECT_EQ(started.last(), QStringLiteral("tirva://duria?patient_id=5"));
}

TEST(RouteTableTest, HasTheNamedRoutesAndTheSequenceBuilderFallback) {
  EXPECT_EQ(routeTable().size(), 25);
  // Empty braces give an invalid QVariant, meaning no arguments, while QVariantMap{} is a valid
  // value that holds an empty map. The same route name leads to the sequence builder in the first
  // case and to the group configuration in the second.
  EXPECT_EQ(screenForRoute("/automatisierung/group-configuration", {}),
            QStringLiteral("SequenceBuilderScreen"));
  EXPECT_EQ(pageForRoute("/automatisierung/group-configuration", {}),
            QStringLiteral("qrc:/Tirva/SequenceBuilder/SequenceBuilderScreen.qml"));
  EXPECT_EQ(screenForRoute("/automatisierung/group-configuration", QVariantMap{}),
            QStringLiteral("GroupConfigurationScreen"));
  EXPECT_EQ(pageForRoute("/automatisierung/group-configuration", QVariantMap{}),
            QStringLiteral("qrc:/Tirva/SequenceExecution/GroupConfigurationScreen.qml"));
  EXPECT_EQ(pageForRoute("/", {}), QString());  // made in code
  EXPECT_EQ(pageForRoute("/nowhere", {}), QString());
  EXPECT_EQ(screenForRoute("/mfa", "f1"), QStringLiteral("MfaVerifyScreen"));
  EXPECT_FALSE(isKnownRoute("/nowhere"));
}

TEST(AppShellTest, ShowsTheNavigatorsRoutesAsPages) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  // Declared before the component and the root object, so the navigator outlives the window that
  // was given a pointer to it.
  Navigator navigator;
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
  std::unique_ptr<QObject> root(
      component.createWithInitialProperties({{"navigator", QVariant::fromValue(&navigator)}}));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* stack = test::findItem(window, "routeStack");
  ASSERT_TRUE(stack);

  // The depth changes with the navigation itself, but screenshots and the look at the current item
  // wait until the stack is no longer busy.
  const auto settled = [stack] { return !stack->property("busy").toBool(); };
  navigator.push("/");
  navigator.replace("/login");
  // The login page took the place of the first page, so two navigations leave one page.
  EXPECT_EQ(stack->property("depth").toInt(), 1);
  ASSERT_TRUE(test::waitUntil(settled));
  test::saveScreenshot(window, "shell_login");
  navigator.push("/settings");
  EXPECT_EQ(stack->property("depth").toInt(), 2);
  ASSERT_TRUE(test::waitUntil(settled));
  auto* top = qvariant_cast<QQuickItem*>(stack->property("currentItem"));
  ASSERT_TRUE(top);
  EXPECT_EQ(top->property("screenName").toString(), QStringLiteral("SettingsScreen"));
  test::saveScreenshot(window, "shell_settings");
  navigator.pop();
  EXPECT_EQ(stack->property("depth").toInt(), 1);
}

}  // namespace
}  // namespace tirva
