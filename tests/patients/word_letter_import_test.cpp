/*
 * Runs the hotkey's letter import from start to end and checks which letter's patient is left
 * pending. A test opens documents in the simulator, calls runImport and then reads the pending
 * import, the rows the picker offered, the toasts and the current route. The simulator is one
 * instance shared by the whole process, so the fixture resets it before and after each test. A
 * picker answer must be set before runImport, because the dialog is answered inside that call.
 */
#include "app/consultation/letter_import/word_letter_import.h"
#include "app/connectors/word/word_import_service.h"
#include "app/connectors/word/word_letter_picker_state.h"
#include "app/consultation/letter_import/word_import.h"
#include "app/core/app_strings.h"
#include "app/ui/dialog_host.h"
#include "native/wordsim/word_sim.h"

#include "tests/patients/hotkey_fixture.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Answers the letter picker with the row the test names; none leaves it closed unanswered.
class PickingDialogs final : public DialogHost {
public:
  // Index into the picker's rows, counted from zero: 1 takes the second row.
  std::optional<int> row;
  // Gets one entry per picker shown, so its size counts the dialogs and an empty list proves that
  // nobody was asked.
  QList<QVariantList> shownRows;

  bool showDialog(QObject* state, const QString&) override {
    auto* picker = qobject_cast<WordLetterPickerState*>(state);
    // Another kind of state is left alone: it is neither recorded, answered nor deleted here.
    if (!picker) return false;
    // Recorded before the answer, so these are the rows as offered, whatever choosing or
    // dismissing does to the state.
    shownRows.append(picker->rows());
    if (row)
      picker->choose(*row);
    else
      picker->dismiss();
    // Not a plain delete, since the caller may still use the state after this returns; the object
    // goes once control is back in the event loop.
    picker->deleteLater();
    return true;
  }
};

// The letter import of the hotkey over the bridge library's build loaded by its full path and
// the simulated word processor, with the devstack's patients and the real patient import.
class WordLetterImportTest : public test::HotkeyFixture {
protected:
  void SetUp() override {
    test::HotkeyFixture::SetUp();
    wordsim::WordSim::instance().reset();
    // The surnames that the sample letters begin with. Set after the base fixture, so its set-up
    // cannot replace them.
    patientTexts = {QStringLiteral("Müller"), QStringLiteral("Berg")};
  }
  void TearDown() override {
    wordsim::WordSim::instance().reset();
    test::HotkeyFixture::TearDown();
  }

  // Starts a simulated word processor only when there is none, so two calls give two documents in
  // one running instance, and no call leaves none running. In the text, \r ends a paragraph.
  void openLetter(std::u16string name, std::u16string text) {
    if (wordsim::WordSim::instance().instances().empty())
      wordsim::WordSim::instance().addInstance();
    wordsim::WordSim::instance()
        .instances()
        .front()
        ->addDocument(std::move(name), u"C:\\Briefe")
        .append(text);
  }

  // The name is what counts in the tests: "Lückentext Arztbrief.docx" contains it, "Brief
  // Berg.docx" does not.
  static QuickTemplate letterTemplate() {
    QuickTemplate entry;
    entry.id = QStringLiteral("t1");
    entry.name = QStringLiteral("Arztbrief");
    entry.docMap = Json{{"doc_map_version", 1},
                        {"source_template_fingerprint", "f"},
                        {"gaps", Json::array()},
                        {"sections", {{"history", "Anamnese"}}}};
    return entry;
  }

  // Blocks until the import has finished, so the scanner and the import, both locals, outlive the
  // coroutine. What a test checks afterwards lives in the fixture: pending, dialogs and toasts.
  void runImport(const QString& library = QStringLiteral(DOCFILL_LIBRARY_FILE)) {
    WordImportService scanner(library, services, *language);
    WordLetterImport road(
        {clock,
         []() -> QCoro::Task<QuickTemplateList> { co_return QuickTemplateList{letterTemplate()}; },
         scanner, []() -> QCoro::Task<> { co_return; }, dialogs, importer, pending});
    test::runTask(road.run());
  }

  PickingDialogs dialogs;
  WordImportNotifier pending;
};

TEST_F(WordLetterImportTest, TheOneLetterOfATemplateImportsItsPatientAndStaysPending) {
  // The patient line is rewritten on import: the comma parts are joined by bars and the date is
  // padded, so 1.2.1960 becomes 01.02.1960.
  openLetter(u"L\u00FCckentext Arztbrief.docx",
             u"M\u00FCller, Max, geb. am 1.2.1960\rAnamnese\r\r");
  runImport();
  // Has to be an ASSERT, as the next lines dereference the pending import. The toasts are printed
  // because a failed import gives its reason there.
  ASSERT_TRUE(pending.pending()) << testing::PrintToString(toasts);
  EXPECT_EQ(pending.pending()->patientIdentifier, QStringLiteral("Müller | Max | 01.02.1960"));
  EXPECT_EQ(pending.pending()->templateId, QStringLiteral("t1"));
  EXPECT_EQ(pending.pending()->document.name, QStringLiteral("Lückentext Arztbrief.docx"));
  // A new patient: the consultation screen makes its row.
  EXPECT_TRUE(pending.pending()->patientId.isEmpty());
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/conversation"));
  EXPECT_TRUE(dialogs.shownRows.isEmpty());
}

TEST_F(WordLetterImportTest, LettersOfTwoPatientsAskAndTheChoiceIsImported) {
  // Neither is named like the template, so neither is taken before the other.
  openLetter(u"Brief M\u00FCller.docx", u"M\u00FCller, Max, geb. am 1.2.1960\r");
  openLetter(u"Brief Berg.docx", u"Berg, Eva, geb. am 3.4.1970\r");
  // Row 1 is the letter opened second, hence Berg below.
  dialogs.row = 1;
  runImport();
  ASSERT_EQ(dialogs.shownRows.size(), 1);
  EXPECT_EQ(dialogs.shownRows[0].size(), 2);
  ASSERT_TRUE(pending.pending());
  EXPECT_EQ(pending.pending()->patientIdentifier, QStringLiteral("Berg | Eva | 03.04.1970"));
}

// With row unset the dialog dismisses the picker. That ends the import without a toast, unlike a
// failed scan, which warns.
TEST_F(WordLetterImportTest, AClosedPickerEndsSilently) {
  // Neither is named like the template, so neither is taken before the other.
  openLetter(u"Brief M\u00FCller.docx", u"M\u00FCller, Max, geb. am 1.2.1960\r");
  openLetter(u"Brief Berg.docx", u"Berg, Eva, geb. am 3.4.1970\r");
  runImport();
  EXPECT_EQ(dialogs.shownRows.size(), 1);
  EXPECT_FALSE(pending.pending());
  EXPECT_TRUE(toasts.isEmpty()) << testing::PrintToString(toasts);
}

// What the doctor reads when no letter can be imported.
TEST_F(WordLetterImportTest, AFailedScanShowsItsWarning) {
  // Each case takes away one thing the import needs: a running word processor, a letter that names
  // a patient, or the library.
  struct Case {
    const char* name;
    bool wordRunning;
    bool libraryPresent;
    QString text;
  };
  const QList<Case> cases{
      {"no word processor", false, true, QStringLiteral("wordCom.noWord")},
      {"no letter of a patient", true, true, QStringLiteral("wordCom.importPatientNotFound")},
      {"library missing", true, false, QStringLiteral("wordCom.failed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test, so the documents and toasts of the previous case have to go. The
    // pending import is not cleared, as no case may set it.
    wordsim::WordSim::instance().reset();
    toasts.clear();
    // The text contains neither of the patient surnames, so the scan finds a document but no
    // patient.
    if (c.wordRunning) openLetter(u"Notiz.docx", u"Einkaufsliste\r");
    runImport(c.libraryPresent ? QStringLiteral(DOCFILL_LIBRARY_FILE)
                               : folder.filePath(QStringLiteral("libmissing.so")));
    const AppStrings texts = AppStrings::of(language.get());
    // Compares the whole list, so a second toast would fail the case too.
    EXPECT_EQ(
        toasts,
        (QList<test::ShownToast>{
            {"warning", texts.tr(QStringLiteral("wordCom.importErrorTitle")), texts.tr(c.text)}}));
    EXPECT_FALSE(pending.pending());
  }
  // The log covers all three cases together, so this shows that at least one failure was logged,
  // not which one.
  EXPECT_TRUE(
      logs.lines().join(u'\n').contains(QStringLiteral("HotkeyService: Word import failed (")));
}

}  // namespace
}  // namespace tirva
