// The consultation screen's small elements in a window of their own: the record button's
// looks, the listening animation, the empty state and the hint slot.
#include "app/consultation/screen/record_button.h"
#include "app/core/app_strings.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/temp_folder.h"
#include "tests/templates/qml_fixture.h"

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::waitUntil;

class ConsultationElementsTest : public ::testing::Test {
protected:
  // The order of the members matters: the preferences file lies in the folder and the window uses
  // the preferences, so each is built after what it needs and destroyed before it.
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("prefs.ini"))};
  test::QmlWindow qml{preferences};
};

// What the record button shows for each state of the session, and with a long elapsed time.
TEST_F(ConsultationElementsTest, TheRecordButtonTellsEachStateByColourLabelAndIcon) {
  // One row per button: the first three fields go into recordButtonLook(), and the elapsed time
  // becomes the text beside the label.
  struct Shown {
    RecordingState state;
    bool isLoading;
    bool rawIdentifier;
    std::chrono::milliseconds elapsed;
  };
  // The checks below address the buttons by their place in this list: 0 is connecting, 4 is the
  // recording of 83 seconds and 7 the recording of one hour. A new row belongs at the end, or
  // those numbers have to move too.
  const QList<Shown> states = {
      {RecordingState::connecting, false, false, 0ms},
      {RecordingState::waitingForTranscript, false, false, 0ms},
      {RecordingState::processing, false, false, 0ms},
      {RecordingState::idle, true, true, 0ms},  // an import still creating the patient
      {RecordingState::recording, false, false, 83s},
      {RecordingState::reconnecting, false, false, 95s},
      {RecordingState::idle, false, false, 0ms},
      {RecordingState::recording, false, false, 1h},
  };
  const AppStrings texts(QStringLiteral("de"));
  QVariantList looks;
  for (const Shown& shown : states) {
    RecordingStateData session;
    session.state = shown.state;
    session.elapsed = shown.elapsed;
    const RecordButtonLook look = recordButtonLook(session, shown.isLoading, shown.rawIdentifier);
    // Each look is passed to QML as a map, whose keys are the names the delegate reads from
    // modelData. A renamed key has to change in both places.
    looks.append(QVariantMap{{"label", texts.tr(look.labelKey)},
                             {"color", look.color},
                             {"icon", look.icon},
                             {"enabled", look.enabled},
                             {"showsElapsed", look.showsElapsed},
                             {"elapsed", formatDuration(session.elapsed)}});
  }
  // `looks` is a required property, so it has to be given while the window is created and cannot
  // be set afterwards.
  qml.load(R"(
    import QtQuick
    import QtQuick.Controls
    import Tirva.Consultation
    ApplicationWindow {
        required property var looks
        width: 300; height: 500; visible: true
        Column {
            x: 16; y: 16; spacing: 8
            Repeater {
                model: looks
                RecordButton {
                    required property var modelData
                    required property int index
                    objectName: "look" + index
                    labelText: modelData.label
                    stateColor: modelData.color
                    iconName: modelData.icon
                    enabled: modelData.enabled
                    showsElapsed: modelData.showsElapsed
                    elapsedText: modelData.elapsed
                }
            }
        }
    })",
           {{QStringLiteral("looks"), looks}});
  QCoreApplication::processEvents();
  EXPECT_TRUE(qml.glyphs().isEmpty()) << qml.glyphs().join(u'\n').toStdString();
  // The colour of a button that cannot be pressed stays the state's.
  EXPECT_FALSE(qml.enabled(QStringLiteral("look0")));
  EXPECT_EQ(qml.item(QStringLiteral("look0"))->opacity(), 1.0);
  // Each button has its own "elapsedText", so the search starts at one button and not at the
  // window.
  const auto elapsed = [&](int index) {
    return test::findVisualItem(qml.item(QStringLiteral("look%1").arg(index)),
                                QStringLiteral("elapsedText"));
  };
  EXPECT_FALSE(elapsed(0)->isVisible());
  EXPECT_TRUE(elapsed(4)->isVisible());
  // 83 seconds are 1 minute and 23 seconds, and the minutes are padded to two digits.
  EXPECT_EQ(elapsed(4)->property("text").toString(), QStringLiteral("01:23"));
  // From a full hour on, the text gains an hours part, which is not padded.
  EXPECT_EQ(elapsed(7)->property("text").toString(), QStringLiteral("1:00:00"));
  // The hour form is the longest time in the list, so this is the button whose width is checked.
  EXPECT_GE(qml.item(QStringLiteral("look7"))->width(), 138);
  qml.screenshot(QStringLiteral("record_button_states"));
}

TEST_F(ConsultationElementsTest, TheListeningAnimationBreathesAndWavesByItsClocks) {
  qml.load(R"(
    import QtQuick
    import QtQuick.Controls
    import Tirva.Consultation
    ApplicationWindow {
        width: 480; height: 420; visible: true
        ListeningAnimation { objectName: "listening"; anchors.centerIn: parent }
    })",
           {});
  QQuickItem* animation = qml.item(QStringLiteral("listening"));
  // Calls a function of the QML item by name. Untyped QML functions take and return QVariant, so
  // the numbers are wrapped on the way in and the answer is unwrapped on the way out.
  const auto call = [&](const char* function, double first, int second = -1) {
    QVariant answer;
    // A negative `second` stands for a function with one parameter, as the number of arguments has
    // to match the function that is called.
    if (second < 0)
      QMetaObject::invokeMethod(animation, function, Q_RETURN_ARG(QVariant, answer),
                                Q_ARG(QVariant, first));
    else
      QMetaObject::invokeMethod(animation, function, Q_RETURN_ARG(QVariant, answer),
                                Q_ARG(QVariant, first), Q_ARG(QVariant, second));
    return answer.toDouble();
  };
  // At the start of the pulse the halo has its plain size and 70 percent of the opacity it reaches
  // at 0.5: 0.7 * 0.18 = 0.126. By then it has also grown by 18 percent.
  EXPECT_NEAR(call("haloOpacity", 0.0), 0.126, 1e-9);
  EXPECT_NEAR(call("haloScale", 0.0), 1.0, 1e-9);
  EXPECT_NEAR(call("haloOpacity", 0.5), 0.18, 1e-9);
  EXPECT_NEAR(call("haloScale", 0.5), 1.18, 1e-9);
  // Bar 0 starts low and bar 10, half-way to bar 20, starts high. Bars 0 and 20 have the same
  // height at each of the sampled times, so the two ends move together.
  EXPECT_NEAR(call("barHeight", 0.0, 0), 6.0, 1e-9);
  EXPECT_NEAR(call("barHeight", 0.0, 10), 32.0, 1e-9);
  for (const double wave : {0.0, 0.3, 0.77})
    EXPECT_NEAR(call("barHeight", wave, 0), call("barHeight", wave, 20), 1e-9) << wave;
  // Both clocks run while it is shown.
  const double pulse = animation->property("pulse").toDouble();
  // Only a change is awaited and no certain value, because how far the clock has come depends on
  // how fast the test runs.
  ASSERT_TRUE(waitUntil([&] { return animation->property("pulse").toDouble() != pulse; }));
  EXPECT_TRUE(qml.glyphs().isEmpty()) << qml.glyphs().join(u'\n').toStdString();
  qml.screenshot(QStringLiteral("listening_animation"));
}

TEST_F(ConsultationElementsTest, TheEmptyStateListensDuringARecordingAndOtherwiseExplains) {
  qml.load(R"(
    import QtQuick
    import QtQuick.Controls
    import Tirva.Consultation
    ApplicationWindow {
        width: 600; height: 420; visible: true
        EmptyStateMessage {
            objectName: "empty"
            anchors.fill: parent
            messageKey: "conversation.noDataMessage"
        }
    })",
           {});
  QQuickItem* empty = qml.item(QStringLiteral("empty"));
  const AppStrings texts(QStringLiteral("de"));
  EXPECT_EQ(qml.text(QStringLiteral("emptyStateText")), texts.tr("conversation.noDataMessage"));
  EXPECT_FALSE(qml.visible(QStringLiteral("listeningAnimation")));
  // A new key alone changes the text. Even the key of the message for a running recording does not
  // bring the animation, which depends on `recording` and then takes the place of the text.
  empty->setProperty("messageKey", QStringLiteral("conversation.recordingRunningMessage"));
  EXPECT_EQ(qml.text(QStringLiteral("emptyStateText")),
            texts.tr("conversation.recordingRunningMessage"));
  empty->setProperty("recording", true);
  EXPECT_TRUE(qml.visible(QStringLiteral("listeningAnimation")));
  EXPECT_FALSE(qml.visible(QStringLiteral("emptyStateText")));
}

TEST_F(ConsultationElementsTest, TheHintSlotCrossFadesAndAHintOnItsWayOutTakesNoTap) {
  // The hints object here only counts the dismissals and leaves `hint` as it is, so the test
  // decides when the slot changes. A plain QtObject is not a visual item, so the holder item
  // exists to hand it out through `source`.
  qml.load(R"(
    import QtQuick
    import QtQuick.Controls
    import Tirva.Consultation
    ApplicationWindow {
        width: 520; height: 300; visible: true
        QtObject {
            id: hints
            objectName: "hints"
            property string hint: "coachCard"
            property int coachDismissals: 0
            property int wrapUpDismissals: 0
            function dismissCoachCard() { coachDismissals++ }
            function dismissWrapUpToast() { wrapUpDismissals++ }
        }
        Item { objectName: "hintsHolder"; property var source: hints }
        HintSlot {
            objectName: "slot"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 14
            hints: hints
        }
    })",
           {});
  QObject* hints = qml.item(QStringLiteral("hintsHolder"))->property("source").value<QObject*>();
  QQuickItem* coach = qml.item(QStringLiteral("coachCard"));
  QQuickItem* wrapUp = qml.item(QStringLiteral("wrapUpToast"));
  // The hint that is there from the start is expected at full opacity without waiting for a fade.
  EXPECT_EQ(coach->opacity(), 1.0);
  EXPECT_FALSE(wrapUp->isVisible());
  EXPECT_TRUE(qml.glyphs().isEmpty()) << qml.glyphs().join(u'\n').toStdString();
  qml.screenshot(QStringLiteral("hint_coach_card"));
  qml.click(QStringLiteral("dismissCoachCard"));
  EXPECT_EQ(hints->property("coachDismissals").toInt(), 1);

  hints->setProperty("hint", QStringLiteral("wrapUpToast"));
  // Half-way through the fade the coach card is still drawn but no longer takes a tap.
  ASSERT_TRUE(waitUntil([&] { return wrapUp->opacity() > 0 && coach->opacity() < 1; }));
  // Both hints share the slot during the fade, so the outgoing one has to be disabled before it is
  // gone, or a tap meant for the new hint could dismiss the old one.
  EXPECT_FALSE(coach->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return wrapUp->opacity() == 1.0 && !coach->isVisible(); }));
  qml.screenshot(QStringLiteral("hint_wrap_up_toast"));
  // The tap comes only after the fade has ended, when the toast is fully shown and the card is
  // hidden.
  qml.click(QStringLiteral("dismissWrapUpToast"));
  EXPECT_EQ(hints->property("wrapUpDismissals").toInt(), 1);
  // Still the one tap from before: the tap on the toast did not count for the coach card.
  EXPECT_EQ(hints->property("coachDismissals").toInt(), 1);

  // An empty hint clears the slot, so both have to go.
  hints->setProperty("hint", QString());
  ASSERT_TRUE(waitUntil([&] { return !wrapUp->isVisible() && !coach->isVisible(); }));
}

}  // namespace
}  // namespace tirva
