// The documentation cards of an opened consultation screen, over the devstack: what each card
// does with edits, gaps, clearing, the re-run's conditions and the sweep, and how the list
// follows the patient.
#include "tests/consultation/consultation_fixture.h"

#include "app/codes/code_entry_rows.h"
#include "app/consultation/cards/documentation_card_list_model.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::waitUntil;

// Opens a seeded patient against a backend double and checks each card from both ends: what it
// shows, and what the form, the field locks and the backend hold afterwards. A doctor's edit
// travels from the card's editor into the form, while a server text enters the form first and
// reaches the card from there. Rows and categories have to be stored before the patient is opened,
// because the page loads them on opening. What depends on the event loop is waited for by
// condition; the sweep is timed by a clock that the test moves itself.
class DocumentationCardsTest : public test::ConsultationFixture {
protected:
  // A patient with `columns` opened from the list, its cards shown.
  ConversationPageState* openPatient(Json columns = Json::object()) {
    const QString ciphertext = encrypted(kSchmidt);
    columns["patientnumber"] = ciphertext;
    ConversationPageState* page = openFromList(seedPatient(columns), ciphertext);
    // EXPECT rather than ASSERT in these helpers: an ASSERT returns without a value, which a
    // function that returns a page cannot do.
    EXPECT_TRUE(waitSettled(page));
    EXPECT_TRUE(waitUntil([&] { return !page->cards().loading(); }));
    return page;
  }
  DocumentationCardState& card(ConversationPageState* page, const char* key) {
    DocumentationCardState* found = page->cards().card(QString::fromLatin1(key));
    EXPECT_TRUE(found) << key;
    return *found;
  }
  QString field(const char* key) {
    return recording.patientForm().fieldValue(QString::fromLatin1(key));
  }
  bool locked(const char* key) {
    return recording.fieldProtection().isLocked(QString::fromLatin1(key));
  }
  // The text frames the backend received that carry `type`.
  QList<Json> framesOfType(const char* type) {
    // Binary frames and texts that do not parse are skipped, and a message without a type matches
    // only an empty one. The list is built anew on each call, so a test can poll it inside a wait.
    QList<Json> found;
    for (const devstack::ReceivedFrame& frame : endpoint.frames()) {
      if (frame.binary) continue;
      const std::optional<Json> message = parseJson(frame.data);
      if (message && message->value("type", "") == type) found.append(*message);
    }
    return found;
  }
  void addUserCategories(const Json& rows) {
    Json stored = Json::array();
    for (Json row : rows) {
      // The row is a copy, so the account's id can be added while the caller's rows stay as they
      // are.
      row["user_id"] = account.id;
      stored.push_back(row);
    }
    devstack.control("POST", "/rows", Json{{"table", "user_report_categories"}, {"rows", stored}});
  }
};

TEST_F(DocumentationCardsTest, AnEditGoesToTheFormAsTheDoctorsAndOnlyATemplateFieldToTheBackend) {
  ConversationPageState* page = openPatient({{"transcript", "Arzt: Guten Tag."}});
  page->toggleRecording(page->recordPressStops());
  // The edits below may reach the backend only over an open connection, so both the recording
  // state and the one connection are awaited first.
  ASSERT_TRUE(runUntil([&] {
    return recording.recording().state().state == RecordingState::recording &&
           endpoint.openConnectionCount() == 1;
  }));
  // Only therapy is bound to the template. Diagnosis is edited in the same way below and serves as
  // the counterexample that must not be sent.
  recording.recording().restoreTemplateBinding({QStringLiteral("therapy")}, std::nullopt,
                                               QStringLiteral("tpl-1"),
                                               QStringLiteral("Kontrolle"));
  DocumentationCardState& therapy = card(page, "therapy");
  therapy.startEditing();
  therapy.setEditorText(QStringLiteral("Ibuprofen"));
  DocumentationCardState& diagnosis = card(page, "diagnosis");
  diagnosis.startEditing();
  diagnosis.setEditorText(QStringLiteral("Tonsillitis"));

  EXPECT_EQ(field("therapy"), QStringLiteral("Ibuprofen"));
  EXPECT_EQ(field("diagnosis"), QStringLiteral("Tonsillitis"));
  EXPECT_TRUE(locked("diagnosis"));
  ASSERT_TRUE(runUntil([&] { return !framesOfType("template_field_updated").isEmpty(); }));
  // The wait above ends with the first frame. The extra time lets a late second one arrive, such
  // as one for diagnosis, so that the count of one means something.
  run(500ms);
  const QList<Json> updates = framesOfType("template_field_updated");
  ASSERT_EQ(updates.size(), 1);
  EXPECT_EQ(
      updates.at(0),
      (Json{{"type", "template_field_updated"}, {"field", "therapy"}, {"content", "Ibuprofen"}}));
}

TEST_F(DocumentationCardsTest,
       ATextFromTheFormWaitsWhileEditingAndTheDoctorsTextIsReportedAtTheEnd) {
  ConversationPageState* page = openPatient({{"findings", "Rachen gerötet."}});
  DocumentationCardState& findings = card(page, "findings");
  findings.startEditing();
  EXPECT_EQ(findings.editorText(), QStringLiteral("Rachen gerötet."));
  // The server's new text while the doctor has the editor open, before any typing.
  recording.patientForm().applyServerUpdate(R"({"findings": "Rachen stark gerötet."})",
                                            std::nullopt);
  // The form has taken the server's text by now, but an open editor keeps its own, and the card
  // goes on showing what the doctor sees.
  EXPECT_EQ(findings.editorText(), QStringLiteral("Rachen gerötet."));
  EXPECT_EQ(findings.currentText(), QStringLiteral("Rachen gerötet."));

  findings.finishEditing();
  EXPECT_FALSE(findings.editing());
  // Nothing was typed, yet closing writes: the editor's text differs from the server's newer one,
  // so the older text wins and the field is locked as the doctor's.
  EXPECT_EQ(field("findings"), QStringLiteral("Rachen gerötet."));
  EXPECT_EQ(findings.currentText(), QStringLiteral("Rachen gerötet."));
  EXPECT_TRUE(locked("findings"));
}

TEST_F(DocumentationCardsTest, AFlushPushesAnOpenEditOnceWithItsLogLineAndKeepsTheEditorOpen) {
  ConversationPageState* page = openPatient({{"findings", "Rachen gerötet."}});
  DocumentationCardState& findings = card(page, "findings");
  findings.startEditing();
  // Makes the form differ from the untouched editor, which gives the flush something to push.
  recording.patientForm().applyServerUpdate(R"({"findings": "Rachen stark gerötet."})",
                                            std::nullopt);
  // Counted only from here, so the server's update above is not included.
  int changes = 0;
  QObject::connect(&recording.patientForm(), &PatientFormService::formChanged, [&] { ++changes; });

  consultation.services().send.flushEdits.bump();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(field("findings"), QStringLiteral("Rachen gerötet."));
  EXPECT_TRUE(findings.editing());
  EXPECT_EQ(
      logs.lines().count(QStringLiteral("[TitledMarkupField] Flushing pending edits for findings")),
      1);
  // Nothing left to push: a second flush changes nothing, as does one for a closed editor.
  consultation.services().send.flushEdits.bump();
  findings.finishEditing();
  consultation.services().send.flushEdits.bump();
  // Still one after a flush of the open editor, its closing and a flush of the closed one: the
  // form already held the text each time.
  EXPECT_EQ(changes, 1);
}

TEST_F(DocumentationCardsTest, AcceptingTheAiVersionUnlocksFirstThenWritesTheText) {
  ConversationPageState* page = openPatient({{"history", "Halsschmerzen."}});
  DocumentationCardState& history = card(page, "history");
  history.startEditing();
  history.setEditorText(QStringLiteral("Halsschmerzen seit gestern."));
  history.finishEditing();
  // The lock set by the typed edit is what makes the next server text wait as a pending version
  // instead of replacing the field.
  ASSERT_TRUE(locked("history"));
  recording.patientForm().applyServerUpdate(R"({"history": "Halsschmerzen und Fieber."})",
                                            std::nullopt);
  ASSERT_TRUE(history.hasPendingAiVersion());
  EXPECT_EQ(field("history"), QStringLiteral("Halsschmerzen seit gestern."));

  // Both listeners append to one list, so it records the order across two objects. Each looks at
  // the state reached and not just at the signal, which keeps unrelated notifications out.
  QStringList steps;
  QObject::connect(&recording.fieldProtection(), &FieldProtectionNotifier::stateChanged, [&] {
    if (!locked("history")) steps << QStringLiteral("unlocked");
  });
  QObject::connect(&recording.patientForm(), &PatientFormService::formChanged, [&] {
    if (field("history") == QStringLiteral("Halsschmerzen und Fieber."))
      steps << QStringLiteral("written");
  });
  history.acceptAiVersion();
  // Has to stop the test here, as first() must not be called on an empty list.
  ASSERT_FALSE(steps.isEmpty());
  EXPECT_EQ(steps.first(), QStringLiteral("unlocked"));
  EXPECT_TRUE(steps.contains(QStringLiteral("written")));
  EXPECT_FALSE(locked("history"));
  EXPECT_FALSE(history.hasPendingAiVersion());
  EXPECT_EQ(history.currentText(), QStringLiteral("Halsschmerzen und Fieber."));

  // The version is gone now: a second accept does nothing.
  steps.clear();
  history.acceptAiVersion();
  // The field is already unlocked and holds the accepted text, so a signal from either object
  // would have added a step.
  EXPECT_TRUE(steps.isEmpty());
}

TEST_F(DocumentationCardsTest, ClearingEmptiesTextAndCodesButAnEmptyCodeFieldSendsNothing) {
  ConversationPageState* page =
      openPatient({{"findings", "Rachen gerötet."},
                   {"icd", R"([{"code":"J03.9","description":"Akute Tonsillitis"}])"},
                   {"ebmleistung", "[]"}});
  DocumentationCardState& findings = card(page, "findings");
  findings.clearField();
  EXPECT_EQ(field("findings"), QString());
  EXPECT_EQ(findings.currentText(), QString());
  // Clearing counts as the doctor's edit, so the emptied field is locked like a typed one.
  EXPECT_TRUE(locked("findings"));

  DocumentationCardState& icd = card(page, "icd");
  ASSERT_TRUE(icd.structured());
  ASSERT_EQ(icd.rows()->count(), 1);
  icd.clearField();
  // A cleared code list is stored as empty text, not as an empty JSON array.
  EXPECT_EQ(field("icd"), QString());
  EXPECT_EQ(icd.rows()->count(), 0);
  EXPECT_FALSE(icd.editing());

  DocumentationCardState& ebm = card(page, "ebmleistung");
  // An empty array still counts as a code list, only one without rows. Clearing it must therefore
  // neither change the form nor lock the field.
  ASSERT_TRUE(ebm.structured());
  int changes = 0;
  QObject::connect(&recording.patientForm(), &PatientFormService::formChanged, [&] { ++changes; });
  ebm.clearField();
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(locked("ebmleistung"));
}

TEST_F(DocumentationCardsTest, APrivatePatientDoesNotSeeTheIcdCodesOfEbmItemsButKeepsThem) {
  const QString stored =
      R"([{"code":"J03.9","description":"Akute Tonsillitis"},)"
      R"({"code":"Z01.1","description":"Hörprüfung"},{"code":"H61.2","description":"Cerumen"}])";
  ConversationPageState* page = openPatient({{"icd", stored}});
  // Two of the three codes get a rule; J03.9 has none and shows what an entry without provenance
  // looks like.
  recording.icdProvenance().apply(
      Json::parse(R"({"Z01.1": {"rule": "ebm:09320"}, "H61.2": {"rule": "validator:age"}})"));
  DocumentationCardState& icd = card(page, "icd");
  CodeEntryRows& rows = *icd.rows();
  ASSERT_EQ(rows.count(), 3);
  // Gathers the four roles of a row into one value, so that a comparison covers all of them at
  // once.
  const auto marks = [&](int row) {
    const QModelIndex at = rows.index(row);
    return CodeEntryMarks{rows.data(at, CodeEntryRows::HiddenRole).toBool(),
                          rows.data(at, CodeEntryRows::AutoAddedRole).toBool(),
                          rows.data(at, CodeEntryRows::EbmCipherRole).toString(),
                          rows.data(at, CodeEntryRows::NotInRegisterRole).toBool()};
  };
  // Statutory: shown, with the badge that names the EBM item.
  EXPECT_EQ(marks(1), (CodeEntryMarks{false, true, "09320", false}));
  // Added automatically as well, but its rule does not start with "ebm:", so there is no item to
  // name: "ebm:09320" gives the badge 09320, "validator:age" an empty one.
  EXPECT_EQ(marks(2), (CodeEntryMarks{false, true, "", false}));

  page->ui().setPatientType(PatientType::privat);
  EXPECT_EQ(marks(0), CodeEntryMarks{});
  // Hiding is only a mark on the row. The entry stays in the model and the rows after it keep
  // their index, which is why H61.2 is still row 2.
  EXPECT_TRUE(marks(1).hidden);
  EXPECT_FALSE(marks(2).hidden);
  // An edit of another row writes every entry, the hidden one too.
  icd.startEditing();
  icd.editEntryDescription(0, QStringLiteral("Tonsillitis acuta"));
  // Compared with the stored text itself, one description replaced, so a lost entry or a changed
  // order would show.
  EXPECT_EQ(field("icd"), QString(stored).replace("Akute Tonsillitis", "Tonsillitis acuta"));

  // Typing over a code takes the provenance of the old and the new code away at once.
  icd.editEntryCode(2, QStringLiteral("Z01.1"));
  EXPECT_FALSE(recording.icdProvenance().provenance().contains(QStringLiteral("H61.2")));
  EXPECT_FALSE(recording.icdProvenance().provenance().contains(QStringLiteral("Z01.1")));
  // Row 1 carries Z01.1 too. With that code's provenance gone it is no longer marked as added and
  // is shown again, even to a private patient.
  EXPECT_EQ(marks(1), CodeEntryMarks{});
}

TEST_F(DocumentationCardsTest, DeletingTheOnlyEntryClosesTheEditorAndAnEmptyAddedRowWritesNothing) {
  ConversationPageState* page =
      openPatient({{"icd", R"([{"code":"J03.9","description":"Akute Tonsillitis"}])"}});
  DocumentationCardState& icd = card(page, "icd");
  // Returns the index of the new row, here 1 behind the existing row 0, and opens the editor.
  EXPECT_EQ(icd.addEntry(), 1);
  EXPECT_TRUE(icd.editing());
  icd.finishEditing();
  // The row left blank is dropped on closing, so the field keeps exactly its old text.
  EXPECT_EQ(field("icd"),
            QStringLiteral(R"([{"code":"J03.9","description":"Akute Tonsillitis"}])"));
  EXPECT_EQ(icd.rows()->count(), 1);

  icd.deleteEntry(0);  // from the list, the editor closed
  EXPECT_EQ(field("icd"), QString());
  EXPECT_FALSE(icd.editing());
  // The card stays a code list although its field is now empty text, so entries can still be added
  // as rows.
  EXPECT_TRUE(icd.structured());
  EXPECT_EQ(icd.rows()->count(), 0);
}

TEST_F(DocumentationCardsTest, AGapIsFilledByItsOptionAtOnceOrByTheAnswerToItsQuestion) {
  ConversationPageState* page = openPatient(
      {{"recommendation", "Kontrolle in [[Tage]] Tagen, [[Seite: links|rechts]], [[=38 °C]]."}});
  DocumentationCardState& recommendation = card(page, "recommendation");
  // The choice of side counts as one open gap beside the free one; the filled value is not open.
  EXPECT_EQ(recommendation.openGaps(), 2);
  const QList<TemplateGap>& gaps = recommendation.spans().gaps;
  // Indexes for activateGap run over these spans, not over the open gaps: 0 is "Tage", 1 "links",
  // 2 "rechts" and 3 the filled "38 °C". Each option of a choice has its own span.
  ASSERT_EQ(gaps.size(), 4);  // the free gap, two options, the filled value

  recommendation.activateGap(2);  // "rechts"
  // The chosen option replaces the whole marker, label and other option included.
  EXPECT_EQ(field("recommendation"),
            QStringLiteral("Kontrolle in [[Tage]] Tagen, rechts, [[=38 °C]]."));
  EXPECT_TRUE(locked("recommendation"));

  QSignalSpy asked(&recommendation, &DocumentationCardState::gapValueRequested);
  // A free gap has no text to insert, so the card asks by signal and leaves the field alone until
  // the answer comes.
  recommendation.activateGap(0);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("Tage"));
  recommendation.answerGapValue(QString());  // no answer
  EXPECT_EQ(field("recommendation"),
            QStringLiteral("Kontrolle in [[Tage]] Tagen, rechts, [[=38 °C]]."));
  recommendation.activateGap(0);
  recommendation.answerGapValue(QStringLiteral("5"));
  EXPECT_EQ(field("recommendation"), QStringLiteral("Kontrolle in 5 Tagen, rechts, [[=38 °C]]."));
  // The filled value remains in the text as a marker and still does not count.
  EXPECT_EQ(recommendation.openGaps(), 0);

  // A filled value is offered for change; an answer to a text that changed meanwhile is dropped.
  recommendation.activateGap(recommendation.spans().gaps.size() - 1);
  ASSERT_EQ(asked.size(), 3);
  // A filled gap carries no label, so the first argument is empty and the second offers its
  // current value.
  EXPECT_EQ(asked.at(2).at(0).toString(), QString());
  EXPECT_EQ(asked.at(2).at(1).toString(), QStringLiteral("38 °C"));
  // Replaces the text while the question is open. The new text holds a gap with the same value,
  // yet the answer must not land there, since it was given for the old text.
  recording.patientForm().updateField(QStringLiteral("recommendation"),
                                      QStringLiteral("Kontrolle: [[=38 °C]]."),
                                      FieldUpdateSource::system);
  recommendation.answerGapValue(QStringLiteral("39 °C"));
  EXPECT_EQ(field("recommendation"), QStringLiteral("Kontrolle: [[=38 °C]]."));
}

TEST_F(DocumentationCardsTest, TheEditorShowsAFilledGapAsItsValueAndKeepsTheGapUntilTyping) {
  const QString filled = QStringLiteral("[[=Seit drei Tagen]] Halsschmerzen, [[Temperatur]].");
  // The same text in two fields: history is only opened and closed, findings is typed into.
  ConversationPageState* page = openPatient({{"history", filled}, {"findings", filled}});
  DocumentationCardState& history = card(page, "history");
  history.startEditing();
  EXPECT_EQ(history.editorText(), QStringLiteral("Seit drei Tagen Halsschmerzen, [[Temperatur]]."));
  // Opened and closed without typing: the field and its filled gap stay as they were.
  consultation.services().send.flushEdits.bump();
  history.finishEditing();
  // The editor's text lacks the markers and so differs from the field from the start. A plain
  // comparison of the two would write on every closing and lose the filled gap.
  EXPECT_EQ(field("history"), filled);
  EXPECT_EQ(history.currentText(), filled);
  EXPECT_FALSE(locked("history"));

  // Typing edits the value as plain text; the form takes the text as the doctor sees it.
  DocumentationCardState& findings = card(page, "findings");
  findings.startEditing();
  findings.setEditorText(QStringLiteral("Seit vier Tagen Halsschmerzen, [[Temperatur]]."));
  EXPECT_EQ(field("findings"), QStringLiteral("Seit vier Tagen Halsschmerzen, [[Temperatur]]."));
  EXPECT_TRUE(locked("findings"));
  findings.finishEditing();
  EXPECT_EQ(findings.currentText(),
            QStringLiteral("Seit vier Tagen Halsschmerzen, [[Temperatur]]."));
  // The open gap was typed as its marker and is recognised again in the new text.
  EXPECT_EQ(findings.openGaps(), 1);

  // A server text that arrives while the untouched editor is open still loses to the editor.
  history.startEditing();
  recording.patientForm().applyServerUpdate(R"({"history": "Fieber."})", std::nullopt);
  history.finishEditing();
  // The server's text did change the field this time, so closing writes the editor's version, and
  // that is the plain text: the marker around "Seit drei Tagen" is gone.
  EXPECT_EQ(field("history"), QStringLiteral("Seit drei Tagen Halsschmerzen, [[Temperatur]]."));
}

TEST_F(DocumentationCardsTest,
       TheReRunIsAllowedOnlyForAnIdleSessionWithATranscriptAndNoRunOfItsOwn) {
  ConversationPageState* empty = openPatient();
  EXPECT_FALSE(card(empty, "history").canRetry());  // both transcripts empty

  ConversationPageState* page = openPatient({{"transcript", "Arzt: Guten Tag."}});
  EXPECT_TRUE(card(page, "history").canRetry());
  page->cards().setRegeneratingCategories({QStringLiteral("history")});
  EXPECT_FALSE(card(page, "history").canRetry());
  EXPECT_TRUE(card(page, "history").retryBusy());
  // A run blocks only the card of its own category.
  EXPECT_TRUE(card(page, "findings").canRetry());
  // Taken back so that the recording alone can be the reason for the refusal below.
  page->cards().setRegeneratingCategories({});

  page->toggleRecording(page->recordPressStops());
  ASSERT_TRUE(runUntil([&] { return !card(page, "findings").canRetry(); }));
  EXPECT_NE(recording.recording().state().state, RecordingState::idle);
}

TEST_F(DocumentationCardsTest, TheSweepLightsTheCardsUpOneAfterAnotherAndNeverAfterItEnded) {
  addUserCategories(Json::array(
      {{{"category_key", "history"}, {"display_name", "Anamnese"}, {"display_order", 1}},
       {{"category_key", "recommendation"}, {"display_name", "Empfehlung"}, {"display_order", 2}},
       {{"category_key", "hoerbefund"}, {"display_name", "Hörbefund"}, {"display_order", 3}}}));
  ConversationPageState* page = openPatient();
  ASSERT_EQ(page->cards().cardKeys(), QStringList({"history", "recommendation", "hoerbefund"}));
  DocumentationCardState& history = card(page, "history");
  DocumentationCardState& recommendation = card(page, "recommendation");
  DocumentationCardState& custom = card(page, "hoerbefund");

  recording.voiceMode().setMode(std::nullopt, VoiceMode::sweep);
  EXPECT_TRUE(history.sweepRunning());
  // The third card starts at once like the first, so the delay does not simply grow with the
  // position in the list.
  EXPECT_TRUE(custom.sweepRunning());
  // All cards belong to the sweep from its start; sweepRunning says whether a card's own delay has
  // passed.
  EXPECT_TRUE(recommendation.sweeping());
  // The two steps enclose the start: still dark at 539 ms, lit at 541 ms.
  clock.advance(539ms);
  EXPECT_FALSE(recommendation.sweepRunning());
  clock.advance(2ms);
  EXPECT_TRUE(recommendation.sweepRunning());

  recording.voiceMode().setMode(std::nullopt, VoiceMode::idle);
  EXPECT_FALSE(history.sweeping());
  recording.voiceMode().setMode(std::nullopt, VoiceMode::sweep);
  // Ends the second sweep before the recommendation's start is due. The second that follows goes
  // well past it, so a start left pending would light the card.
  clock.advance(100ms);
  recording.voiceMode().setMode(std::nullopt, VoiceMode::idle);
  clock.advance(1s);
  EXPECT_FALSE(recommendation.sweepRunning());
}

TEST_F(DocumentationCardsTest, TheListFollowsTheInsuranceAndKeepsEachCardWhileItsCategoryStays) {
  ConversationPageState* page =
      openPatient({{"custom_fields", {{"ebm_billing_messages", R"(["Seite fehlt."])"}}}});
  DocumentationCardListModel& cards = page->cards();
  EXPECT_EQ(cards.cardKeys(), QStringList({"history", "findings", "diagnosis", "icd", "therapy",
                                           "recommendation", "ebmleistung"}));
  // Seven cards and one more row for the notices, which has no card key of its own.
  ASSERT_EQ(cards.count(), 8);  // the notices under the EBM card
  EXPECT_EQ(cards.data(cards.index(7), DocumentationCardListModel::messagesRole).toStringList(),
            QStringList({"Seite fehlt."}));
  DocumentationCardState* history = cards.card(QStringLiteral("history"));
  history->startEditing();

  page->ui().setPatientType(PatientType::privat);
  EXPECT_EQ(cards.cardKeys().last(), QStringLiteral("privatleistung"));
  EXPECT_EQ(cards.count(), 7);  // the statutory notices went with their card
  // The same object and not an equal new one; otherwise the open editor would be lost when the
  // insurance changes.
  EXPECT_EQ(cards.card(QStringLiteral("history")), history);
  EXPECT_TRUE(history->editing());
}

// Every change of the form rebuilds the list; only a card whose own inputs changed redraws.
TEST_F(DocumentationCardsTest, AFormChangeRedrawsOnlyTheCardWhoseTextChanged) {
  ConversationPageState* page =
      openPatient({{"history", "Halsschmerzen"}, {"transcript", "Arzt: Guten Tag."}});
  int historyRedraws = 0;
  int findingsRedraws = 0;
  QObject::connect(&card(page, "history"), &DocumentationCardState::changed,
                   [&] { ++historyRedraws; });
  QObject::connect(&card(page, "findings"), &DocumentationCardState::changed,
                   [&] { ++findingsRedraws; });

  // The transcript was not empty before either, so the re-run stays allowed and nothing the
  // history card shows has changed.
  recording.patientForm().updateField(QStringLiteral("transcript"),
                                      QStringLiteral("Arzt: Guten Tag. Patient: Halsweh."),
                                      FieldUpdateSource::system);
  EXPECT_EQ(historyRedraws, 0);
  recording.patientForm().updateField(QStringLiteral("findings"), QStringLiteral("Rachen rot"),
                                      FieldUpdateSource::system);
  EXPECT_EQ(historyRedraws, 0);
  // At least one, as the number of signals for a single change is not fixed.
  EXPECT_GE(findingsRedraws, 1);
  EXPECT_EQ(card(page, "findings").currentText(), QStringLiteral("Rachen rot"));
}

TEST_F(DocumentationCardsTest, WithoutAnyCardTheAreaSaysWhatComesNext) {
  addUserCategories(Json::array(
      {{{"category_key", "privatleistung"}, {"display_name", "GOÄ"}, {"display_order", 1}}}));
  ConversationPageState* page = openPatient();
  DocumentationCardListModel& cards = page->cards();
  // The only category is for private patients, so it is filtered out and the list is empty
  // although one is stored.
  ASSERT_TRUE(cards.cardKeys().isEmpty());  // a statutory patient
  EXPECT_TRUE(cards.showsEmptyState());
  EXPECT_FALSE(cards.listening());
  EXPECT_EQ(cards.emptyMessageKey(), QStringLiteral("conversation.noDataMessage"));
  recording.patientForm().updateField(QStringLiteral("transcript"), QStringLiteral("Arzt: Hallo."),
                                      FieldUpdateSource::system);
  // Text in the transcript is enough to change the message; no recording has been started yet.
  EXPECT_EQ(cards.emptyMessageKey(), QStringLiteral("conversation.recordingRunningMessage"));
  page->toggleRecording(page->recordPressStops());
  ASSERT_TRUE(runUntil([&] { return cards.listening(); }));
}

}  // namespace
}  // namespace tirva
