/*
 * Exercises how a form field switches between plain text and rows of codes, and how edits travel
 * between editor, rows and form. The parsing tests fix which texts count as code lists; the card
 * and template tests then check what follows from that choice. The CodeFieldTest fixture plays the
 * form: it holds the text, records what a card writes and queues after-frame steps until
 * runFrames() is called. Form changes are not signalled by themselves, so a test alters formText
 * and then calls onFieldValueChanged with the former text.
 */
#include "app/codes/code_field_entries.h"
#include "app/codes/code_field_state.h"
#include "app/codes/documentation_fields.h"
#include "app/codes/quick_template_code_list.h"
#include "app/platform/base/manual_clock.h"
#include "app/recording/form/patient_form_data.h"
#include "app/ui/toast_sink.h"

#include "tests/codes/register_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using Entries = QList<BillingCodeEntry>;

TEST(CodeFieldEntriesTest, OnlyCodeListsEnterCodeMode) {
  struct Case {
    const char* name;
    QString category;
    QString text;
    // An empty optional means the content stays free text, while an empty list means code mode
    // without rows. Blank text in a code category is the second case.
    std::optional<Entries> expected;
  };
  const Entries hypertonie{{"I10", "Hypertonie"}};
  // In the icd, ebmleistung and privatleistung rows, objects, lists of texts and blank text are
  // accepted as code lists. In the other categories a list of objects with a "code" enters code
  // mode, while an object of notes or ["Schwindel", "Übelkeit"] stays text, so notes that happen
  // to be JSON are not turned into codes.
  const Case cases[] = {
      {"icd: canonical list", "icd", R"([{"code":"I10","description":"Hypertonie"}])", hypertonie},
      {"icd: object of codes", "icd", R"({"I10": "Hypertonie"})", hypertonie},
      {"icd: list of code texts", "ebmleistung", R"(["09320", "09321"])",
       Entries{{"09320", ""}, {"09321", ""}}},
      {"icd: empty list", "icd", "[]", Entries{}},
      {"icd: empty object", "privatleistung", " {} ", Entries{}},
      {"icd: empty text", "icd", "  ", Entries{}},
      {"icd: free text", "icd", "Verdacht auf Otitis media", std::nullopt},
      {"history: empty list", "history", "[]", std::nullopt},
      {"history written as JSON", "history",
       R"({"Anamnese": "Seit drei Tagen Ohrenschmerzen links"})", std::nullopt},
      {"history: a JSON list of texts", "history", R"(["Schwindel", "Übelkeit"])", std::nullopt},
      {"history: quoted JSON", "history", R"("{\"I10\": \"Hypertonie\"}")", std::nullopt},
      {"history: objects without codes", "history", R"([{"name": "Ibuprofen"}])", std::nullopt},
      {"diagnosis: a canonical code list", "diagnosis",
       R"([{"code":"I10","description":"Hypertonie"}])", hypertonie},
      {"custom field: a canonical list with a code only", "hno_befund", R"([{"code": "H93.1"}])",
       Entries{{"H93.1", ""}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseCodeFieldEntries(c.category, c.text), c.expected) << c.name;
  EXPECT_TRUE(isCodeCategory("icd"));
  EXPECT_FALSE(isCodeCategory("ICD"));
}

class RecordingToasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString& text,
                 int durationMs) override {
    shown.append({kind, title, text, durationMs});
  }
  QList<test::ShownToast> shown;
};

// One card of the field: its text in the form and what it wrote.
class CodeFieldTest : public ::testing::Test {
protected:
  // formText is set before the state exists because the card reads its text through the callback.
  // Cards made by one test share formText, writes and afterFrame, so creating a second card also
  // replaces the text the first one reads.
  std::unique_ptr<CodeFieldState> card(const QString& category, const QString& text) {
    formText = text;
    auto state = std::make_unique<CodeFieldState>(
        CodeFieldCard{category, [this] { return formText; },
                      [this](const QString& written) {
                        writes << written;
                        formText = written;
                      },
                      [this](std::function<void()> step) { afterFrame.push_back(step); }},
        *catalogs, clock, toasts);
    state->initCodeField();
    return state;
  }
  void runFrames() {
    // The queue is emptied before the steps run, so a step that queues another leaves it for the
    // next call and does not alter the vector being walked.
    const auto steps = std::exchange(afterFrame, {});
    for (const auto& step : steps) step();
  }

  test::RegisterFixture fixture;
  std::unique_ptr<CodeCatalogs> catalogs = fixture.newRun();
  ManualClock clock;
  RecordingToasts toasts;
  QString formText;
  QStringList writes;
  std::vector<std::function<void()>> afterFrame;
};

TEST_F(CodeFieldTest, ACodeFieldShowsRowsAndAnyOtherFieldKeepsItsText) {
  const auto icd = card("icd", " [] ");
  EXPECT_TRUE(icd->codeMode());
  EXPECT_EQ(icd->rows()->count(), 0);
  EXPECT_EQ(icd->lastSyncedText(), QStringLiteral("[]"));

  const QString asJson = R"({"Anamnese": "Seit drei Tagen Ohrenschmerzen"})";
  const auto history = card("history", asJson);
  EXPECT_FALSE(history->codeMode());
  EXPECT_EQ(history->editorText(), asJson);
  // The doctor edits it: the text reaches the form exactly as typed.
  history->setEditing(true);
  history->setEditorText(asJson + " links");
  EXPECT_EQ(writes, QStringList{asJson + " links"});
}

TEST_F(CodeFieldTest, FormUpdatesWaitWhileTheUserEditsAndRebuildTheRowsOtherwise) {
  const auto icd = card("icd", R"([{"code":"H66.9","description":"Otitis media"}])");
  ASSERT_EQ(icd->rows()->count(), 1);

  icd->setEditing(true);
  QString previous = formText;
  formText = R"([{"code":"H93.1","description":"Tinnitus"},{"code":"R42","description":""}])";
  // With editing on, the notification leaves rows and editor text alone, though the form already
  // holds two other codes. The same call after editing ends reads the current form text and
  // rebuilds both.
  icd->onFieldValueChanged(previous);
  EXPECT_EQ(icd->rows()->entries(), (Entries{{"H66.9", "Otitis media"}}));
  EXPECT_EQ(icd->editorText(),
            QStringLiteral(R"([{"code":"H66.9","description":"Otitis media"}])"));

  icd->setEditing(false);
  icd->onFieldValueChanged(previous);
  EXPECT_EQ(icd->rows()->entries(), (Entries{{"H93.1", "Tinnitus"}, {"R42", ""}}));
  EXPECT_EQ(icd->editorText(), formText);

  previous = formText;
  formText = "Keine Diagnose";
  icd->onFieldValueChanged(previous);
  EXPECT_FALSE(icd->codeMode());
  EXPECT_EQ(icd->rows()->count(), 0);
  EXPECT_TRUE(writes.isEmpty());
}

TEST_F(CodeFieldTest, ASpokenCorrectionIsConfirmedAfterTheFrameAndHighlightedForTwoSeconds) {
  const auto field = card("ebmleistung", "Hörtest");
  field->setDictating(true);
  field->setProcessing(true);
  // The text given here is the baseline: a later form text counts as the correction when it
  // differs after trimming.
  field->awaitCorrection("Hörtest");
  const QString previous = formText;
  formText = "  Hörtest  ";  // the same text, trimmed: nothing is confirmed
  field->onFieldValueChanged(previous);
  EXPECT_TRUE(afterFrame.empty());

  formText = "Tonaudiometrie";
  field->onFieldValueChanged("  Hörtest  ");
  // Waiting ends as soon as the changed text arrives, while the highlight needs the queued step.
  // Once that step has run, dictating and processing are off as well.
  EXPECT_FALSE(field->awaitingCorrection());
  EXPECT_FALSE(field->corrected());  // not before the frame
  runFrames();
  EXPECT_TRUE(field->corrected());
  EXPECT_FALSE(field->dictating() || field->processing());
  EXPECT_EQ(toasts.shown,
            (QList<test::ShownToast>{{"success", "Feld erfolgreich korrigiert", {}, 3000}}));
  // The toast's 3000 ms and the highlight are separate times. The highlight is still on at 1999 ms
  // and off at exactly 2000.
  clock.advance(std::chrono::milliseconds(1999));
  EXPECT_TRUE(field->corrected());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(field->corrected());
}

TEST_F(CodeFieldTest, AStepAfterTheCardWentAwayDoesNothing) {
  auto field = card("icd", "");
  field->awaitCorrection("");
  formText = "H66.9";
  field->onFieldValueChanged("");
  // The queued step outlives the card, so it has to notice that its state is gone and neither show
  // a toast nor start the highlight timer.
  field.reset();
  runFrames();
  EXPECT_TRUE(toasts.shown.isEmpty());
  EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(CodeFieldTest, AnIcdCardLoadsAndFollowsTheRegister) {
  fixture.answers["user-a"] =
      test::RegisterFixture::rowStrict("{{\"H92.1\": \"Ohrenlaufen links\"}}");
  const auto icd = card("icd", "");
  IcdRegisterVocabulary& icdRegister = catalogs->icdRegister();
  // The register becomes active some time after the card is created, so the test waits; ASSERT
  // stops it here because the checks below need an active register.
  ASSERT_TRUE(test::waitUntil([&] { return icdRegister.isActive(); }));
  EXPECT_EQ(icd->suggestions("laufen").size(), 1);
  EXPECT_TRUE(card("history", "")->suggestions("laufen").isEmpty());

  int redraws = 0;
  QObject::connect(icd.get(), &CodeFieldState::redrawRequested, [&] { ++redraws; });
  fixture.signedIn.reset();
  icdRegister.followSignedInUser();
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(icd->suggestions("laufen").isEmpty());  // the ICD catalogue again
}

TEST(QuickTemplateCodeListTest, WritesBackTheRowsWithACode) {
  QStringList written;
  QuickTemplateCodeList list("ICD-10", "icd", R"({"H66.9": " Otitis media "})",
                             [&](const QString& text) { written << text; });
  EXPECT_FALSE(list.holdsFreeText());
  ASSERT_TRUE(list.addRow());
  EXPECT_TRUE(written.isEmpty());  // an empty row changes nothing
  CodeEntryRows& rows = *list.rows();
  rows.setData(rows.index(1), "  ", CodeEntryRows::CodeRole);
  rows.setData(rows.index(1), "ohne Code", CodeEntryRows::DescriptionRole);
  // The added row now has a description but its code is blank, so the written list leaves it out.
  // The object form given at construction has become a list of code objects, with the description
  // trimmed.
  EXPECT_EQ(written.last(), QStringLiteral(R"([{"code":"H66.9","description":"Otitis media"}])"));
  rows.setData(rows.index(1), " R42 ", CodeEntryRows::CodeRole);
  EXPECT_EQ(written.last(), QStringLiteral(R"([{"code":"H66.9","description":"Otitis media"},)"
                                           R"({"code":"R42","description":"ohne Code"}])"));
  // Index 0 is removed twice because the second row moves up. Without rows the field is written as
  // empty text, not as "[]".
  list.removeRow(0);
  list.removeRow(0);
  EXPECT_EQ(written.last(), QString());
  // Three setData calls and two removals make five writes; construction and addRow() add none.
  EXPECT_EQ(written.size(), 5);
}

TEST(QuickTemplateCodeListTest, FreeTextGetsNoRowsAndStaysAsItIs) {
  QStringList written;
  QuickTemplateCodeList list("EBM", "ebmleistung", "Hörtest wie besprochen",
                             [&](const QString& text) { written << text; });
  EXPECT_TRUE(list.holdsFreeText());
  EXPECT_EQ(list.rows()->count(), 0);
  EXPECT_FALSE(list.addRow());
  list.removeRow(0);
  EXPECT_TRUE(written.isEmpty());
}

TEST(DocumentationFieldsTest, TheSixteenTextsInFieldOrder) {
  PatientFormData form;
  form.transcript = "Doc: Guten Tag";
  form.history = "Ohrenschmerzen";
  form.opIndikation = "keine";
  form.icd = R"([{"code":"H92.0","description":"Otalgie"}])";
  form.customFields = Json{{"hno_befund", "frei"}};
  const QList<QPair<QString, QString>> fields = textFieldMap(form);
  QStringList keys;
  for (const auto& [key, value] : fields) keys << key;
  // The transcript and the custom fields are set above but do not appear. The order matters, as
  // position 11 is read as opIndikation below.
  EXPECT_EQ(keys, (QStringList{"history", "findings", "procedures", "recommendation", "diagnosis",
                               "rezept", "icd", "ebmleistung", "privatleistung", "therapy",
                               "ultrasound", "opIndikation", "roentgen", "allergies",
                               "vorderabschnitt", "augenhintergrund"}));
  EXPECT_EQ(fields[0].second, QStringLiteral("Ohrenschmerzen"));
  EXPECT_EQ(fields[11].second, QStringLiteral("keine"));

  const QMap<QString, QString> codes = initialCodeValues(form);
  // QMap sorts its keys, so this order is alphabetical and not the field order. A code field
  // without text still has an entry, holding an empty string.
  EXPECT_EQ(codes.keys(), (QStringList{"ebmleistung", "icd", "privatleistung"}));
  EXPECT_EQ(codes["icd"], form.icd);
  EXPECT_EQ(codes["ebmleistung"], QString());
}

}  // namespace
}  // namespace tirva
