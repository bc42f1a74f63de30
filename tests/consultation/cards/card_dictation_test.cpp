// A card's per-field dictation: the swipe's thresholds, one start however many updates come,
// the start's failure texts, and exactly one success toast whichever way the correction ends.
#include "app/consultation/cards/card_dictation.h"
#include "app/codes/code_field_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/ui/toast_sink.h"

#include "tests/codes/register_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/shown_toast.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

// Stands in for the toast display: it keeps kind, title and text of each toast in the order shown,
// so a test can compare the list as a whole. The last argument is ignored and therefore not
// checked anywhere here.
class RecordingToasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString& text, int) override {
    shown.append({kind, title, text});
  }
  QList<test::ShownToast> shown;
};

// Drives one CardDictation for the field "history" without a backend: the ports read and write
// plain members of the fixture, and a manual clock replaces waiting. Member order matters:
// indicators is built from catalogs, clock and toasts, and dictation refers to indicators, so each
// must be declared after what it uses and is then destroyed before it.
class CardDictationTest : public ::testing::Test {
protected:
  CardDictationTest() {
    indicators.initCodeField();
    // The last port returns the key it is given, so the tests compare toasts with message keys
    // instead of translated texts.
    dictation = std::make_unique<CardDictation>(
        QStringLiteral("history"), indicators, clock, toasts,
        CardDictationPorts{[this] { return patientId; }, [this] { return formText; },
                           [this]() -> const RecordingStateData& { return state; },
                           [this](QString field, QString text, QString patient) -> QCoro::Task<> {
                             // Noted before the failure below is thrown, so a start that fails is
                             // recorded as well. An entry reads "history|Ohrenschmerzen|42".
                             starts << field + u'|' + text + u'|' + patient;
                             // Thrown inside a coroutine, the error is kept in the task and
                             // reaches the code that awaits it.
                             if (startFailure) throw TirvaError(*startFailure);
                             co_return;
                           },
                           [this]() -> QCoro::Task<> {
                             ++stops;
                             co_return;
                           },
                           [](const QString& key) { return key; }});
  }
  void swipe(std::initializer_list<double> positions) {
    for (double position : positions) dictation->onSwipeUpdate(position);
  }
  // Plays a change of the recording: the new state must be stored first, because dictation reads
  // it back through its port when it is told to follow.
  void moveTo(RecordingState phase, std::optional<QString> field, bool succeeded = false) {
    state = state.copyWith(
        {.state = phase, .targetFieldName = field, .fieldCorrectionSucceeded = succeeded});
    dictation->followRecordingState();
  }
  // A dictation of the card that the backend corrected.
  void dictateAndSucceed() {
    // 0.4 lies above the start threshold and 0.05 below the stop threshold, so this is one
    // complete press and release around the recording phase.
    swipe({0.4});
    moveTo(RecordingState::recording, QStringLiteral("history"));
    swipe({0.05});
    moveTo(RecordingState::processing, QStringLiteral("history"));
    moveTo(RecordingState::idle, std::nullopt, true);
  }
  // A new text from the form, as the card list passes it.
  void formChanges(const QString& text) {
    // The new text is in place before the indicators hear of the old one: they get the previous
    // text as argument and read the current one through their own callback.
    const QString previous = std::exchange(formText, text);
    indicators.onFieldValueChanged(previous);
    // The steps are moved out before they run, so a step that schedules another one does not
    // change the vector being looped over.
    const auto steps = std::exchange(afterFrame, {});
    for (const auto& step : steps) step();
  }
  QList<test::ShownToast> successToasts() const {
    QList<test::ShownToast> found;
    for (const test::ShownToast& toast : toasts.shown)
      if (toast.kind == QLatin1String("success")) found.append(toast);
    return found;
  }

  test::RegisterFixture fixture;
  std::unique_ptr<CodeCatalogs> catalogs = fixture.newRun();
  ManualClock clock;
  RecordingToasts toasts;
  QString patientId = QStringLiteral("42");
  QString formText = QStringLiteral("Ohrenschmerzen");
  RecordingStateData state;
  std::optional<QString> startFailure;
  QStringList starts;
  int stops = 0;
  // Callbacks the code field wants to run after the next frame. No frame is drawn here, so
  // formChanges runs them.
  std::vector<std::function<void()>> afterFrame;
  CodeFieldState indicators{
      CodeFieldCard{QStringLiteral("history"), [this] { return formText; }, [](const QString&) {},
                    [this](std::function<void()> step) { afterFrame.push_back(step); }},
      *catalogs, clock, toasts};
  std::unique_ptr<CardDictation> dictation;
};

TEST_F(CardDictationTest, TheSwipeStartsOnceAboveItsThresholdAndStopsBelowTheOther) {
  struct Case {
    const char* name;
    std::vector<double> positions;
    RecordingState phase;
    int starts;
    int stops;
  };
  // The start lies between 0.25, which starts nothing, and 0.35. The held case moves up and down
  // above it, 0.35 to 0.34 to 0.35, and must still count one start.
  const Case cases[] = {
      {"to 25 % and back", {0.1, 0.2, 0.25, 0.2, 0.05, 0}, RecordingState::idle, 0, 0},
      {"to 35 %, held", {0.1, 0.31, 0.35, 0.34, 0.35}, RecordingState::idle, 1, 0},
      {"to 35 % and back", {0.2, 0.35, 0.4, 0.2, 0.09, 0}, RecordingState::idle, 1, 1},
      {"while the final transcript is awaited",
       {0.35, 0.5},
       RecordingState::waitingForTranscript,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = RecordingStateData{}.copyWith({.state = c.phase});
    // The held case ends without a stop, so its dictating mark would otherwise carry over into the
    // next case.
    indicators.setDictating(false);
    starts.clear();
    stops = 0;
    for (double position : c.positions) dictation->onSwipeUpdate(position);
    EXPECT_EQ(starts.size(), c.starts);
    EXPECT_EQ(stops, c.stops);
    // The progress follows the finger even when no start is allowed: 0.5 in the waiting case,
    // where starts stays 0.
    EXPECT_DOUBLE_EQ(dictation->swipeProgress(), c.stops ? 0 : c.positions.back());
    if (c.starts) {
      EXPECT_EQ(starts, QStringList{QStringLiteral("history|Ohrenschmerzen|42")});
    }
  }
  // Starts and stops that work are silent; a toast here would mean that one of them was treated as
  // a failure.
  EXPECT_TRUE(toasts.shown.isEmpty());
}

TEST_F(CardDictationTest, AFailedStartShowsTheMessageOfItsFirstCode) {
  struct Case {
    std::optional<QString> patient;
    QString failure;
    QString message;
  };
  // The third row holds two codes and expects the message of the one that stands second in the
  // text, so the order in which codes are checked decides, not their position.
  const Case cases[] = {
      {std::nullopt, "", "error.noPatientSelected"},
      {"42", "FIELD_RECORDING_AUTH_FAILED: 403", "error.fieldRecordingAuthFailed"},
      {"42", "FIELD_RECORDING_TIMEOUT then FIELD_RECORDING_NO_CONNECTION",
       "error.fieldRecordingNoConnection"},
      {"42", "FIELD_RECORDING_CONNECTION_FAILED", "error.fieldRecordingFailed"},
      {"42", "FIELD_RECORDING_TIMEOUT", "error.fieldRecordingTimeout"},
      {"42", "Microphone permission is required.", "error.fieldRecordingStartFailed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    // No patient is passed on as an empty id.
    patientId = c.patient.value_or(QString());
    // Set in the first case too, where the text is empty: the missing patient has to be noticed
    // before the start port's error could decide the message.
    startFailure = c.failure;
    toasts.shown.clear();
    swipe({0.2, 0.4});
    EXPECT_EQ(toasts.shown,
              (QList<test::ShownToast>{{"error", "error.fieldRecordingTitle", c.message}}));
    // The loop depends on this: a dictating mark left by a failed start would keep the next case
    // from starting.
    EXPECT_FALSE(indicators.dictating());
  }
}

TEST_F(CardDictationTest, AnUnchangedCorrectionIsConfirmedOnceAfterThreeSeconds) {
  dictateAndSucceed();
  EXPECT_FALSE(indicators.processing());
  // Checks the limit from both sides: nothing at 2999 ms, the toast at 3000 ms.
  clock.advance(2999ms);
  EXPECT_TRUE(successToasts().isEmpty());
  clock.advance(1ms);
  EXPECT_EQ(successToasts().size(), 1);
  EXPECT_TRUE(indicators.corrected());
  clock.advance(2s);
  EXPECT_FALSE(indicators.corrected());
  // The text changes long after the confirmation. It belongs to no open correction any more, so
  // the count stays at one.
  formChanges(QStringLiteral("Ohrenschmerzen links"));
  clock.advance(5s);
  EXPECT_EQ(successToasts().size(), 1);
}

TEST_F(CardDictationTest, ACorrectedTextIsConfirmedWhenItArrivesAndNotAgainLater) {
  // After the state became idle.
  dictateAndSucceed();
  formChanges(QStringLiteral("Ohrenschmerzen rechts"));
  EXPECT_EQ(successToasts().size(), 1);
  // Runs past the three seconds after which an unchanged text is confirmed; the arrival of the
  // text must have ended that wait.
  clock.advance(5s);
  EXPECT_EQ(successToasts().size(), 1);

  // Before it.
  toasts.shown.clear();
  swipe({0.4});
  moveTo(RecordingState::recording, QStringLiteral("history"));
  swipe({0.05});
  moveTo(RecordingState::processing, QStringLiteral("history"));
  EXPECT_TRUE(indicators.processing());
  // Here the text comes while the state is still processing and the success flag only follows with
  // idle, so the two signals arrive in the opposite order.
  formChanges(QStringLiteral("Ohrenschmerzen beidseits"));
  moveTo(RecordingState::idle, std::nullopt, true);
  clock.advance(5s);
  EXPECT_EQ(successToasts().size(), 1);
}

TEST_F(CardDictationTest, ACorrectionWithoutSuccessEndsQuietly) {
  swipe({0.4});
  moveTo(RecordingState::recording, QStringLiteral("history"));
  swipe({0.05});
  moveTo(RecordingState::processing, QStringLiteral("history"));
  moveTo(RecordingState::idle, std::nullopt, false);
  // Long enough for the three-second confirmation to show up if the missing success flag had been
  // overlooked.
  clock.advance(5s);
  EXPECT_TRUE(toasts.shown.isEmpty());
  EXPECT_FALSE(indicators.processing());
  EXPECT_FALSE(indicators.dictating());
}

}  // namespace
}  // namespace tirva
