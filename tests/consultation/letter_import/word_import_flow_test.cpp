// The consultation screen's letter import step: the pending letter of the screen's patient, its
// quick template applied (or chosen in the template picker), the notices, and the recording
// that starts by itself afterwards.
#include "app/consultation/letter_import/word_import_flow.h"
#include "app/connectors/word/word_template_picker_state.h"
#include "app/documentation/message_bar_state.h"
#include "app/templates/quick_template_repository.h"
#include "app/templates/template_apply_service.h"
#include "app/ui/dialog_host.h"

#include "tests/consultation/consultation_fixture.h"

namespace tirva {
namespace {

using test::kSchmidt;
using test::runTask;
using test::waitUntil;

// The document map is what makes a template usable for a letter: in these tests a template without
// one is refused when named and left out of the picker.
const Json kDocMap = {{"doc_map_version", 1},
                      {"source_template_fingerprint", "ab12"},
                      {"sections", {{"history", "Anamnese"}}},
                      {"gaps", Json::array()}};
const WordDocumentRef kLetter{QStringLiteral("Arztbrief Schmidt.docx"),
                              QStringLiteral("C:/Briefe/Arztbrief Schmidt.docx")};

// Answers the template picker with the named template; none dismisses it.
class TemplatePickingDialogs final : public DialogHost {
public:
  std::optional<QString> pick;
  // One entry is added for each picker shown, so the size also tells how often the doctor was
  // asked.
  QList<QStringList> shownRows;

  // Only template pickers are answered; for any other dialog state it returns false and leaves the
  // object alone.
  bool showDialog(QObject* state, const QString&) override {
    auto* picker = qobject_cast<WordTemplatePickerState*>(state);
    if (!picker) return false;
    shownRows.append(picker->rows());
    // indexOf gives -1 for a name that is not among the rows, so an unknown pick dismisses the
    // picker just as no pick does.
    const int row = pick ? static_cast<int>(picker->rows().indexOf(*pick)) : -1;
    if (row >= 0)
      picker->choose(row);
    else
      picker->dismiss();
    // Deletion goes through the event loop, so the picker still exists until this call has
    // returned to its caller.
    picker->deleteLater();
    return true;
  }
};

class WordImportFlowTest : public test::ConsultationFixture {
protected:
  void SetUp() override {
    ConsultationFixture::SetUp();
    // Puts this test's flow in as the step that the screen runs for a pending letter.
    consultation.setLetterImportStep(
        [this](ConversationPageState& screen) { return flow.applyBoundTemplate(screen); });
    // A start is counted when a change is reported with the state at connecting, so the later
    // states of the same recording add nothing.
    QObject::connect(&recording.recording(), &RecordingStateNotifier::stateChanged, [this] {
      if (recording.recording().state().state == RecordingState::connecting) ++starts;
    });
  }

  // The template's text carries its own name, so the history shows which one was applied:
  // "Arztbrief HNO" yields "Anamnese: Arztbrief HNO". The id returned is the one in the stored
  // row.
  QString seedTemplate(const QString& name, const Json& docMap) {
    Json row = {{"user_id", account.id},
                {"name", name},
                {"data", {{"history", "Anamnese: " + name.toStdString()}}}};
    // A null map leaves the key out of the row altogether instead of storing a null.
    if (!docMap.is_null()) row["doc_map"] = docMap;
    const Json stored = devstack.control(
        "POST", "/rows", Json{{"table", "user_schnellvorlagen"}, {"rows", Json::array({row})}});
    return stored.at(0).at("id").get<QString>();
  }
  // The identifier is the same in every test, so what varies is the patient id and whether the
  // letter names a template.
  void letterPending(std::optional<QString> templateId, const QString& patientId) {
    consultation.wordImports().setPending({QStringLiteral("Schmidt | Eva | 05.03.1980"), templateId,
                                           std::nullopt, kLetter, patientId});
  }
  QString history() { return recording.patientForm().form().history; }
  const std::optional<TemplateBinding>& binding() {
    return recording.recording().templateBinding();
  }

  QuickTemplateRepository repository{account.client};
  // A replaceable function, so that a test can make the loading of the templates fail.
  std::function<QCoro::Task<QuickTemplateList>()> loadTemplates = [this] {
    return repository.loadUserQuickTemplates();
  };
  TemplateApplyService applyService{
      categories, {clock, [this] { return auth.getValidToken(); }, [this] { return httpBase(); }}};
  TemplatePickingDialogs dialogs;
  // The loader is wrapped in a lambda that looks up the member at each call. Passing the function
  // itself would hand over a copy, and a test replacing it later would have no effect.
  WordImportFlow flow{{applyService, [this] { return loadTemplates(); }, dialogs}};
  int starts = 0;
};

TEST_F(WordImportFlowTest, ALetterArrivingForTheOpenPatientAppliesItsTemplateAndBindsTheLetter) {
  const QString templateId = seedTemplate(QStringLiteral("Arztbrief HNO"), kDocMap);
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ConversationPageState* page = openImport(kSchmidt, id);
  // The letter arrives only after the screen has settled, so it is the announcement of the letter
  // that must set off the import, not the opening of the screen.
  ASSERT_TRUE(waitSettled(page));
  letterPending(templateId, id);
  ASSERT_TRUE(waitUntil([&] { return binding() && binding()->wordDocument; }));
  EXPECT_EQ(binding()->templateId, templateId);
  EXPECT_EQ(*binding()->wordDocument, kLetter);
  EXPECT_TRUE(binding()->docMap.has_value());
  EXPECT_EQ(history(), QStringLiteral("Anamnese: Arztbrief HNO"));
  EXPECT_FALSE(consultation.wordImports().pending().has_value());
  // The flag may drop a little after the binding is set, so it is waited for instead of being read
  // once.
  EXPECT_TRUE(waitUntil([&] { return !page->wordImportInProgress(); }));
  EXPECT_EQ(starts, 0);  // "auto_record_on_hotkey" is off
}

TEST_F(WordImportFlowTest, ALetterOfAnotherPatientStaysPending) {
  const QString templateId = seedTemplate(QStringLiteral("Arztbrief HNO"), kDocMap);
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  // Here the letter is already waiting when the screen opens, under an id that is not the seeded
  // patient's.
  letterPending(templateId, QStringLiteral("999999"));
  ConversationPageState* page = openImport(kSchmidt, id);
  ASSERT_TRUE(waitSettled(page));
  // This log line shows that the screen has got as far as its own recording check. Before that, a
  // letter still pending would prove nothing.
  ASSERT_TRUE(waitUntil([&] { return logs.contains("[AUTO-RECORD] Checking conditions..."); }));
  EXPECT_TRUE(consultation.wordImports().pending().has_value());
  EXPECT_FALSE(binding().has_value());
}

struct UnavailableCase {
  const char* name;
  bool templateExists;  // the letter names a template without a document map, else an unknown id
};

class UnavailableTemplateTest : public WordImportFlowTest,
                                public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(UnavailableTemplateTest, SaysSoAppliesNothingAndStillStartsTheWantedRecording) {
  // The preference must be on, otherwise no recording is wanted and the count of starts would stay
  // at 0.
  runTask(preferences.setBool(QStringLiteral("auto_record_on_hotkey"), true));
  const QString plain = seedTemplate(QStringLiteral("Kurzbefund"), Json());
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  // Both cases seed the same template. True names its real id, which has no document map; false
  // names an id that no stored row has.
  letterPending(GetParam().templateExists ? plain : QStringLiteral("no-such-template"), id);
  ConversationPageState* page = openImport(kSchmidt, id);
  ASSERT_TRUE(waitUntil([&] { return starts == 1; }));
  EXPECT_TRUE(toasts.contains(QStringLiteral("warning:Word-Import fehlgeschlagen")));
  EXPECT_TRUE(history().isEmpty());
  EXPECT_FALSE(binding().has_value());
  // The screen's own start after an import is skipped: the import step started it.
  EXPECT_FALSE(logs.contains("[AUTO-RECORD] Checking conditions..."));
  // Leaves time for a second start to show itself; the count must still be 1 afterwards.
  run(std::chrono::seconds(3));
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(page->wordImportInProgress());
}

// The case name becomes the end of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Letters, UnavailableTemplateTest,
                         ::testing::Values(UnavailableCase{"WithoutDocumentMap", true},
                                           UnavailableCase{"UnknownId", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three templates are stored but two are offered, as "Kurzbefund" has no document map. " allgemein
// " is seeded last yet listed first, and it keeps its spaces in the row shown.
TEST_F(WordImportFlowTest, ALetterWithoutTemplateOffersTheLetterTemplatesGeneralFirst) {
  seedTemplate(QStringLiteral("Kurzbefund"), Json());
  const QString chosen = seedTemplate(QStringLiteral("Arztbrief HNO"), kDocMap);
  seedTemplate(QStringLiteral(" allgemein "), kDocMap);
  dialogs.pick = QStringLiteral("Arztbrief HNO");
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  letterPending(std::nullopt, id);
  openImport(kSchmidt, id);
  ASSERT_TRUE(waitUntil([&] { return binding().has_value(); }));
  ASSERT_EQ(dialogs.shownRows.size(), 1);
  EXPECT_EQ(dialogs.shownRows.front(), QStringList({" allgemein ", "Arztbrief HNO"}));
  EXPECT_EQ(binding()->templateId, chosen);
  EXPECT_EQ(history(), QStringLiteral("Anamnese: Arztbrief HNO"));
}

// The pick is left unset, so the picker is dismissed. The notice is then an info and not a
// warning, since the doctor chose to go without a template.
TEST_F(WordImportFlowTest, AClosedTemplatePickerImportsWithoutTemplate) {
  seedTemplate(QStringLiteral("Arztbrief HNO"), kDocMap);
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  letterPending(std::nullopt, id);
  ConversationPageState* page = openImport(kSchmidt, id);
  ASSERT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("info:Word-Import")); }));
  EXPECT_EQ(dialogs.shownRows.size(), 1);
  EXPECT_FALSE(binding().has_value());
  EXPECT_TRUE(history().isEmpty());
  EXPECT_FALSE(page->wordImportInProgress());
}

TEST_F(WordImportFlowTest, AFailingApplySaysSoAndStartsNoRecording) {
  runTask(preferences.setBool(QStringLiteral("auto_record_on_hotkey"), true));
  // The co_return is never reached, but it makes the lambda a coroutine, so the exception is kept
  // in the task and thrown where the flow awaits it.
  loadTemplates = []() -> QCoro::Task<QuickTemplateList> {
    throw std::runtime_error("templates unreadable");
    co_return {};
  };
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  letterPending(QStringLiteral("any"), id);
  ConversationPageState* page = openImport(kSchmidt, id);
  ASSERT_TRUE(waitUntil([&] { return logs.contains("[WORD_IMPORT] Template apply failed ("); }));
  EXPECT_TRUE(toasts.contains(QStringLiteral("warning:Word-Import fehlgeschlagen")));
  EXPECT_FALSE(page->wordImportInProgress());
  // Recording is wanted here as well, but unlike with an unavailable template none may start; the
  // extra seconds rule out a late one.
  run(std::chrono::seconds(3));
  EXPECT_EQ(starts, 0);
}

TEST_F(WordImportFlowTest, AFillThatMayWorkLaterOffersItsRetryWhoseOutcomeIsShownToo) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ConversationPageState* page = openFromList(id, encrypted(kSchmidt));
  ASSERT_TRUE(waitSettled(page));
  int retries = 0;
  // The scripted result carries its own retry, which counts its calls and ends with another
  // outcome, so the second notice can be told from the first.
  const TemplateFillResult failed{
      TemplateFillOutcome::transientFailure, [&retries]() -> QCoro::Task<TemplateFillResult> {
        ++retries;
        co_return TemplateFillResult{TemplateFillOutcome::noTranscript, {}};
      }};
  // The outcome is handed straight to the screen, so no letter, template or actual fill is needed.
  page->onTemplateFillOutcome(failed);
  MessageBarState& bar = page->messageBar();
  EXPECT_EQ(bar.actionText(), QStringLiteral("Erneut versuchen"));
  EXPECT_EQ(bar.kind(), QStringLiteral("warning"));
  // Runs the retry behind the bar's button. Its outcome has to be reported like the first one,
  // here as an info notice.
  bar.triggerAction();
  ASSERT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("info:Word-Import")); }));
  EXPECT_EQ(retries, 1);
}

}  // namespace
}  // namespace tirva
