/*
 * Drives the simulated desktop from a JSON file and from Qt key events. The script text is parsed
 * into windows, a DesktopScript puts them on the simulated desktop and follows later changes of
 * its file, and the texts typed into its fields are written to a second file in the same folder.
 * The last tests cover the step from Qt keys to hotkeys: a key is mapped to its virtual key code,
 * and an event filter hands a registered chord to the desktop before the window sees it.
 */
#include "app/platform/base/json.h"
#include "app/platform/desktop/desktop_script.h"
#include "app/platform/desktop/simulated_desktop_input.h"
#include "native/desktop_sim/desktop_sim.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(DesktopScriptTest, AScriptReadsItsWindowsAndRefusesWhatItCannotUse) {
  QString error;
  const auto windows = parseDesktopScript(R"({"windows": [
      {"title": "Praxis - Schmidt, Eva 05.03.1980", "className": "PraxisMain",
       "process": "C:\\Praxis\\praxis.exe", "targets": {"patient_name": "Schmidt, Eva"}},
      {"title": "Praxis - Wartezimmer"}]})",
                                          &error);
  ASSERT_TRUE(windows) << error.toStdString();
  ASSERT_EQ(windows->size(), 2);
  // The doubled backslashes are JSON escapes, so the path comes out with single ones. The last,
  // empty member stands for a window without fields.
  EXPECT_EQ(windows->at(0), (ScriptedWindow{"Praxis - Schmidt, Eva 05.03.1980",
                                            "PraxisMain",
                                            R"(C:\Praxis\praxis.exe)",
                                            {{"patient_name", "Schmidt, Eva"}},
                                            {}}));
  // Only the title is required; a class name that is left out reads as empty.
  EXPECT_EQ(windows->at(1).className, QString());

  const std::pair<const char*, const char*> refused[] = {
      {"[1]", "not a JSON object"},
      {R"({"windows": {}})", "\"windows\" is not a list"},
      {R"({"windows": [{"className": "X"}]})", "a window has no title"},
      {R"({"windows": [{"title": 7}]})", "\"title\" is not a text"},
      {R"({"windows": [{"title": "A", "targets": {"x": 1}}]})", "a target text is not a text"},
      {R"({"windows": [{"title": "A", "process": ["x"]}]})", "\"process\" is not a text"},
      {R"({"windows": [{"title": "A", "fields": {}}]})", "\"fields\" is not a list"},
      {R"({"windows": [{"title": "A", "fields": ["x"]}]})", "a field is not an object"},
      {R"({"windows": [{"title": "A", "fields": [{"name": "x"}]}]})",
       "a field has no automation id"},
      {R"({"windows": [{"title": "A", "fields": [{"automationId": "a", "cursor": 1}]}]})",
       "\"cursor\" is not true or false"},
  };
  // The same error string serves all cases, so every refusal must overwrite the reason of the one
  // before.
  for (const auto& [text, reason] : refused) {
    EXPECT_FALSE(parseDesktopScript(text, &error)) << text;
    EXPECT_EQ(error, QString::fromUtf8(reason)) << text;
  }
  QByteArray many = R"({"windows": [)";
  // The loop runs one step past the limit on purpose: with "<=" it adds kMaxScriptedWindows + 1
  // windows, the smallest count that is refused.
  for (int i = 0; i <= kMaxScriptedWindows; ++i)
    many += (i ? "," : "") + QByteArray(R"({"title": "W"})");
  EXPECT_FALSE(parseDesktopScript(many + "]}", &error));
}

// Gives each test a folder, a script path and a desktop of its own. A DesktopScript is created
// inside the test body, so it is gone before the desktop it holds on to.
class DesktopScriptFileTest : public ::testing::Test {
protected:
  // Replaces the whole file; the text reaches the disk when the QFile closes at the end of the
  // function. A failed ASSERT here leaves only this helper, not the calling test.
  void write(const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  // Lists the titles with the topmost window first.
  QStringList titles() const {
    QStringList list;
    for (const desktop_sim::Handle window : sim.windowsInZOrder())
      list << QString::fromStdU16String(sim.window(window)->spec.title);
    return list;
  }

  // The folder must stay declared before the path, whose initialiser uses it.
  test::TempFolder folder;
  QString path = folder.filePath("desktop.json");
  desktop_sim::Desktop sim;
  test::LogCapture log;
};

TEST_F(DesktopScriptFileTest, TheWindowsFollowTheFileAndABrokenFileKeepsThem) {
  write(R"({"windows": [{"title": "Praxis - Schmidt, Eva 05.03.1980",
                         "targets": {"patient_name": "Schmidt, Eva"}}]})");
  const desktop_sim::Handle mail = sim.addWindow({.title = u"Mail"});  // not the script's
  // Held by pointer so that the test can end the script while the desktop lives on.
  auto script = std::make_unique<DesktopScript>(sim, path);
  ASSERT_TRUE(script->apply());
  EXPECT_EQ(titles(), (QStringList{"Praxis - Schmidt, Eva 05.03.1980", "Mail"}));
  const desktop_sim::Handle practice = sim.windowsInZOrder().front();
  EXPECT_EQ(sim.targetText(practice, u"patient_name"), u"Schmidt, Eva");

  // There is no call to apply() here: the script has to notice the change itself, which takes a
  // while, so the test waits for the new title. The window listed last ends up on top, and the one
  // of the old file is gone.
  write(R"({"windows": [{"title": "Praxis - Meier, Hans"}, {"title": "Praxis - Labor"}]})");
  ASSERT_TRUE(test::waitUntil([&] { return titles().contains("Praxis - Labor"); }));
  EXPECT_EQ(titles(), (QStringList{"Praxis - Labor", "Praxis - Meier, Hans", "Mail"}));

  write("{ not json");
  // The log line is what shows that the broken file was read. Checking the titles without waiting
  // for it would pass even if the script had not looked yet.
  ASSERT_TRUE(test::waitUntil(
      [&] { return log.contains("[DESKTOP_SCRIPT] Desktop script ignored: not a JSON object"); }));
  EXPECT_EQ(titles().size(), 3);
  // Titles carry patient names, so none may reach the log.
  for (const QString& line : log.lines())
    EXPECT_FALSE(line.contains("Meier")) << line.toStdString();

  // Ending the script takes away its own windows and leaves the one that was there before.
  script.reset();
  EXPECT_EQ(sim.windowsInZOrder(), std::vector<desktop_sim::Handle>{mail});
}

// The fields of a scripted window are edits a recorded target finds by automation id; the
// cursor and the keyboard focus rest on the marked one (else on the first), and what lands in
// them shows in the file beside the script.
TEST_F(DesktopScriptFileTest, FieldsAreEditsWhoseTextsShowBesideTheScript) {
  write(R"({"windows": [{"title": "Praxis - Akte", "fields": [
      {"automationId": "anamnese", "name": "Anamnese"},
      {"automationId": "diagnose", "name": "Diagnose", "cursor": true}]}]})");
  DesktopScript script(sim, path);
  ASSERT_TRUE(script.apply());
  const desktop_sim::Handle window = sim.windowsInZOrder().front();
  // Goes from the cursor position to the element below it, as recording a target by pointing
  // would, and so also proves that the cursor lies inside the marked field.
  const auto [x, y] = sim.cursorPos();
  const std::optional<desktop_sim::Element> underCursor = sim.element(sim.elementAt(x, y));
  ASSERT_TRUE(underCursor);
  EXPECT_EQ(underCursor->window, window);
  EXPECT_EQ(underCursor->spec.automationId, u"diagnose");
  EXPECT_EQ(underCursor->spec.controlType, desktop_sim::kEditControlType);
  EXPECT_EQ(sim.focusedElement(), underCursor->id);

  ASSERT_TRUE(sim.setElementValue(underCursor->id, u"J06.9"));
  script.showFieldTexts();
  QFile shown(folder.filePath(kScriptedFieldsFileName));
  ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
  // Fields are listed by automation id, and an untouched one appears with an empty text. Comparing
  // parsed JSON keeps the layout of the file out of the test.
  EXPECT_EQ(parseJson(shown.readAll()), Json::parse(R"({"windows": [{"title": "Praxis - Akte",
                                         "fields": {"anamnese": "", "diagnose": "J06.9"}}]})"));

  write(R"({"windows": [{"title": "Praxis - Akte", "fields": [
      {"automationId": "anamnese"}, {"automationId": "diagnose"}]}]})");
  // Applied by hand, so the test need not wait for the script to notice the file. With no field
  // marked, the focus moves from the second field to the first.
  ASSERT_TRUE(script.apply());
  const std::optional<desktop_sim::Element> focused = sim.element(sim.focusedElement());
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->spec.automationId, u"anamnese");
}

TEST(SimulatedHotkeyKeysTest, QtKeysMapToTheirVirtualKeyCodes) {
  // Letters and digits have their ASCII codes, and the function keys count up from F1 = 112, so F3
  // is 114. Both Enter keys share 13. A key outside the mapping gives no code at all, not zero.
  const std::pair<int, std::optional<int>> cases[] = {
      {Qt::Key_A, 65},
      {Qt::Key_Z, 90},
      {Qt::Key_0, 48},
      {Qt::Key_9, 57},
      {Qt::Key_F1, 112},
      {Qt::Key_F3, 114},
      {Qt::Key_F12, 123},
      {Qt::Key_Return, 13},
      {Qt::Key_Enter, 13},
      {Qt::Key_Space, 32},
      {Qt::Key_Escape, 27},
      {Qt::Key_Up, 38},
      {Qt::Key_PageDown, 34},
      {Qt::Key_F13, std::nullopt},
      {Qt::Key_Minus, std::nullopt},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(virtualKeyOfQtKey(key), code) << key;
}

// A window that counts the key presses that reach it.
class KeyCountingWindow : public QWindow {
public:
  int received = 0;

protected:
  // Runs only for presses the event filter lets through; releases go to another handler and are
  // not counted.
  void keyPressEvent(QKeyEvent*) override { ++received; }
};

TEST(SimulatedHotkeyKeysTest, APressOfARegisteredChordInTheApplicationRunsTheHotkeyAlone) {
  desktop_sim::Desktop sim;
  int presses = 0;
  // 114 is the virtual key code of F3, the key that send() uses below.
  sim.registerHotkey(114, desktop_sim::kControl, [&] { ++presses; });
  SimulatedHotkeyKeys keys(sim);
  KeyCountingWindow window;
  // A Qt event filter sees an event before its target does, which lets it keep a press from the
  // window.
  window.installEventFilter(&keys);
  // sendEvent delivers at once, so the event may live on the stack and the counters are up to date
  // when send returns.
  const auto send = [&](QEvent::Type type, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    QKeyEvent event(type, Qt::Key_F3, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(&window, &event);
  };

  send(QEvent::KeyPress, Qt::ControlModifier, false);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(window.received, 0);  // the hotkey took it
  send(QEvent::KeyPress, Qt::NoModifier, false);
  send(QEvent::KeyPress, Qt::ControlModifier, true);  // held down: no second press
  send(QEvent::KeyRelease, Qt::ControlModifier, false);
  EXPECT_EQ(presses, 1);
  // The two are F3 without Ctrl and the repeated press. The first press was taken by the hotkey,
  // and a release does not count.
  EXPECT_EQ(window.received, 2);
}

}  // namespace
}  // namespace tirva
