#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/send_control_state.h"
#include "native/wordsim/word_sim.h"

#include "tests/sendflow/send_flow_fixture.h"

#include <QLibrary>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Whether the completion stamped the patient's row.
bool sendRecorded(const Json& row) {
  const auto sent = row.find("last_sent_at");
  return sent != row.end() && sent->is_string();
}

const QString kPatient = QStringLiteral("Schmidt | Eva | 05.03.1980 | 4711");

// The send in the mode "word_com": the consultation written into the patient's open letter under
// the headings of the bound template's map, through the bridge library over the simulated word
// processor.
class WordComRouteTest : public test::SendFlowFixture {
protected:
  void SetUp() override {
    test::SendFlowFixture::SetUp();
    wordsim::WordSim::instance().reset();
    seedCategories({"history", "findings", "icd", "vorderabschnitt"});
    test::runTask(
        preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("word_com")));
  }
  void TearDown() override {
    wordsim::WordSim::instance().reset();
    test::SendFlowFixture::TearDown();
  }

  wordsim::DocumentModel& openLetter(std::u16string history) {
    return wordsim::WordSim::instance()
        .addInstance()
        .addDocument(u"L\u00FCckentext Arztbrief.docx", u"C:\\Briefe")
        .append(
            u"Schmidt, Eva, geb. am 5.3.1980\rAnamnese\r" + history +
            u"\rBefunde\r\rDiagnosen\r\rVorderabschnitt\r\rMit freundlichen Gr\u00FC\u00DFen\r");
  }
  ConversationPageState* openWithTemplate(Json sectionBodies = Json::object()) {
    ConversationPageState* page =
        openPatient(kPatient, {{"history", "seit gestern"},
                               {"findings", "reizlos"},
                               {"icd", R"([{"code":"J34.2","description":"Septumdeviation"}])"},
                               {"vorderabschnitt", "klar"}});
    Json map{{"doc_map_version", 1},
             {"source_template_fingerprint", "f"},
             {"gaps", Json::array()},
             {"sections",
              {{"history", "Anamnese"},
               {"findings", "Befunde"},
               {"icd", "Diagnosen"},
               {"vorderabschnitt", "Vorderabschnitt"}}}};
    if (!sectionBodies.empty()) map["section_bodies"] = sectionBodies;
    recording.recording().bindTemplate(QStringLiteral("t1"), QStringLiteral("Arztbrief"),
                                       Json::object(), toJsonText(map), std::nullopt);
    return page;
  }
  static QString story(const wordsim::DocumentModel& letter) {
    return QString::fromStdU16String(letter.story());
  }
  static bool wasCalled(std::u16string_view member) {
    for (const wordsim::CallRecord& call : wordsim::WordSim::instance().rules().calls())
      if (call.member == member) return true;
    return false;
  }
  // Returns once the bridge has served every job queued before: it serves them in order.
  static void waitForTheBridge() {
    QLibrary library(QStringLiteral(DOCFILL_LIBRARY_FILE));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    const auto list = reinterpret_cast<char* (*)()>(library.resolve("wordListOpenDocs"));
    const auto release = reinterpret_cast<void (*)(char*)>(library.resolve("wordFreeString"));
    ASSERT_TRUE(list && release);
    release(list());
  }
};

// The word processor stops answering while the letter is written: once the send's own limit
// has passed, the doctor reads that the letter's state is unknown (it may be written after
// all), never that Word was busy, and the send is not counted.
TEST_F(WordComRouteTest, AHungWordProcessorGivesTheUnknownOutcomeNeverBusy) {
  openLetter(u"");
  ConversationPageState* page = openWithTemplate();
  QStringList messages;
  QObject::connect(&services, &ScreenServices::toastRequested,
                   [&](const QString&, const QString& title, const QString& text, int) {
                     messages << title + u'\n' + text;
                   });
  wordsim::WordSim::instance().rules().hangCall(u"HighlightColorIndex", 1);
  page->send().press();
  ASSERT_TRUE(test::waitUntil([] { return wasCalled(u"HighlightColorIndex"); }));

  clock.advance(WordOutputService::kCallLimit);
  ASSERT_TRUE(test::waitUntil([&] { return !page->send().sending(); }));
  wordsim::WordSim::instance().rules().releaseHungCalls();
  waitForTheBridge();

  const AppStrings texts = AppStrings::of(language.get());
  const QString shown = messages.join(u'\n');
  EXPECT_TRUE(shown.contains(texts.tr(QStringLiteral("wordCom.unknown")))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(texts.tr(QStringLiteral("wordCom.busy"))));
  EXPECT_FALSE(sendRecorded(storedPatient(patientId)));
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/conversation"));
}

TEST_F(WordComRouteTest, ASendWritesEverySectionUnderItsHeadingAndCompletes) {
  wordsim::DocumentModel& letter = openLetter(u"");
  ConversationPageState* page = openWithTemplate();
  page->send().press();
  ASSERT_TRUE(test::waitUntil([&] { return onlyHome(); })) << toasts.join(u',').toStdString();
  const QString text = story(letter);
  EXPECT_TRUE(text.contains(QStringLiteral("Anamnese\rseit gestern\r"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Befunde\rreizlos\r")));
  EXPECT_TRUE(text.contains(QStringLiteral("J34.2: Septumdeviation")));
  EXPECT_TRUE(text.contains(QStringLiteral("Vorderabschnitt\rklar\r")));
  EXPECT_TRUE(toasts.contains(QStringLiteral("success:In Word übertragen")))
      << toasts.join(u',').toStdString();
  EXPECT_TRUE(sendRecorded(storedPatient(patientId)));
  EXPECT_TRUE(wordDialogs.offeredChosen.isEmpty());
}

TEST_F(WordComRouteTest, AHandEditedSectionIsOfferedUntickedAndKeptWhenConfirmed) {
  wordsim::DocumentModel& letter = openLetter(u"von Hand");
  ConversationPageState* page = openWithTemplate({{"history", "Vorlage"}});
  page->send().press();
  ASSERT_TRUE(test::waitUntil([&] { return onlyHome(); })) << toasts.join(u',').toStdString();
  ASSERT_EQ(wordDialogs.offeredChosen.size(), 1);
  EXPECT_FALSE(wordDialogs.offeredChosen[0].contains(QStringLiteral("history")));
  const QString text = story(letter);
  EXPECT_TRUE(text.contains(QStringLiteral("von Hand")));
  EXPECT_FALSE(text.contains(QStringLiteral("seit gestern")));
  EXPECT_TRUE(text.contains(QStringLiteral("Befunde\rreizlos\r")));
}

// The letter is written with the template the send was bound to when the flow checked its
// patient, also when the shared session holds another binding by the time the route runs.
TEST_F(WordComRouteTest, TheLetterIsWrittenWithTheTemplateTheSendWasBoundTo) {
  wordsim::DocumentModel& letter = openLetter(u"");
  ConversationPageState* page = openWithTemplate();
  const SendAction action = confirmedAction(*page);
  recording.recording().sendTemplateCleared();  // another screen's binding took the session

  RouteRequest request{page, action.form, page->ui().patientName(), {}, {}, {}, action.binding, {}};
  const RouteOutcome outcome = test::runTask(wordRoute.send(std::move(request)));

  EXPECT_TRUE(outcome.sent()) << toasts.join(u',').toStdString();
  EXPECT_TRUE(story(letter).contains(QStringLiteral("Anamnese\rseit gestern\r")));
}

// A screen that closed, or went under another patient's screen, while the letter was checked
// opens no guard dialog over what is shown now: nothing is written.
TEST_F(WordComRouteTest, AScreenThatNoLongerActsOpensNoGuardDialog) {
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "covered");
    wordsim::WordSim::instance().reset();
    wordDialogs.offeredChosen.clear();
    wordsim::DocumentModel& letter = openLetter(u"von Hand");
    ConversationPageState* page = openWithTemplate({{"history", "Vorlage"}});
    const SendAction action = confirmedAction(*page);
    RouteRequest request{page, action.form, page->ui().patientName(), {},
                         {},   {},          action.binding,           {}};
    QCoro::Task<RouteOutcome> sending = wordRoute.send(std::move(request));
    // The route waits for the category names before it asks the word processor.
    if (closed) {
      navigator.pop();
      page->dispose();
    } else {
      navigator.push(QStringLiteral("/conversation"), QVariantMap{{"patientId", "4712"}});
    }
    const RouteOutcome outcome = test::runTask(std::move(sending));

    EXPECT_FALSE(outcome.sent());
    EXPECT_TRUE(wordDialogs.offeredChosen.isEmpty());
    EXPECT_TRUE(story(letter).contains(QStringLiteral("von Hand")));
    EXPECT_FALSE(story(letter).contains(QStringLiteral("seit gestern")));
    navigator.replaceAll(QStringLiteral("/home"));
  }
}

// A send that cannot write the letter says why, leaves the screen open and completes nothing.
TEST_F(WordComRouteTest, ASendThatWritesNothingCompletesNothing) {
  struct Case {
    const char* name;
    bool letterOpen;
    bool templateBound;
    QString toastText;
  };
  const QList<Case> cases{
      {"no letter of the patient", false, true, QStringLiteral("wordCom.patientNotFound")},
      {"no template applied", true, false, QStringLiteral("wordCom.templateNotApplied")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wordsim::WordSim::instance().reset();
    toasts.clear();
    if (c.letterOpen)
      openLetter(u"");
    else
      wordsim::WordSim::instance().addInstance();
    ConversationPageState* page =
        c.templateBound ? openWithTemplate() : openPatient(kPatient, {{"history", "Husten"}});
    if (!c.templateBound) recording.recording().sendTemplateCleared();
    page->send().press();
    ASSERT_TRUE(test::waitUntil([&] { return !page->send().sending(); }));
    EXPECT_TRUE(toasts.contains(QStringLiteral("error:Word-Übertragung fehlgeschlagen")))
        << toasts.join(u',').toStdString();
    EXPECT_FALSE(sendRecorded(storedPatient(patientId)));
    EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/conversation"));
  }
}

// The doctor leaves the screen while the letter is still being written: the written letter
// counts (the row is stamped), but nothing shows and nothing navigates.
TEST_F(WordComRouteTest, ALetterWrittenAfterTheScreenClosedStillCompletesTheSend) {
  wordsim::DocumentModel& letter = openLetter(u"");
  navigator.push(QStringLiteral("/settings"));  // where the doctor went back to
  ConversationPageState* page = openWithTemplate();
  wordsim::WordSim::instance().rules().hangCall(u"HighlightColorIndex", 1);
  page->send().press();
  ASSERT_TRUE(test::waitUntil([] { return wasCalled(u"HighlightColorIndex"); }));

  closePage(page);
  toasts.clear();
  wordsim::WordSim::instance().rules().releaseHungCalls();

  ASSERT_TRUE(test::waitUntil([&] { return sendRecorded(storedPatient(patientId)); }));
  EXPECT_TRUE(story(letter).contains(QStringLiteral("Anamnese\rseit gestern\r")))
      << story(letter).toStdString();
  QCoreApplication::processEvents();
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
  EXPECT_TRUE(wordDialogs.offeredChosen.isEmpty());
  EXPECT_FALSE(justSent.consume());
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/settings"));
}

// The word processor stops answering after the doctor left the screen: the unknown outcome is
// told to nobody, and nothing completes.
TEST_F(WordComRouteTest, AHungWordProcessorAfterTheScreenClosedShowsNothing) {
  openLetter(u"");
  navigator.push(QStringLiteral("/settings"));
  ConversationPageState* page = openWithTemplate();
  wordsim::WordSim::instance().rules().hangCall(u"HighlightColorIndex", 1);
  page->send().press();
  ASSERT_TRUE(test::waitUntil([] { return wasCalled(u"HighlightColorIndex"); }));

  closePage(page);
  toasts.clear();
  clock.advance(WordOutputService::kCallLimit);
  ASSERT_TRUE(test::waitUntil(
      [&] { return logs.contains(QStringLiteral("The word processor did not answer in time")); }));
  wordsim::WordSim::instance().rules().releaseHungCalls();
  waitForTheBridge();
  QCoreApplication::processEvents();

  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
  EXPECT_FALSE(sendRecorded(storedPatient(patientId)));
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/settings"));
}

}  // namespace
}  // namespace tirva
