/*
 * Exercises the patient form service from the first keystroke to the stored row. Each test binds a
 * patient, changes fields, then either moves the manual clock, so the delayed auto-save runs, or
 * runs a save or flush task itself. The result is read from three places: the updates the store
 * recorded in order, the form the service still holds, and the log lines. No real time passes, so
 * a delay or a slow write ends only when the test advances the clock.
 */
#include "tests/recording/recording_fixture.h"
#include "tests/support/run_task.h"

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;

// A missing column gives a marker text, so a test can tell it from a column stored as empty. The
// contains check must come first: fields is const, so indexing cannot add the key.
QString text(const Json& fields, const char* column) {
  return fields.contains(column) ? fields[column].get<QString>() : QStringLiteral("<absent>");
}

class PatientFormServiceTest : public test::RecordingFixture {
protected:
  // The row is added before the id is bound, so the store knows the patient before any save can
  // reach it.
  void openPatient(const QString& id) {
    store.addRow(id);
    service.setPatientId(id);
  }
  // Both arguments are decoded as UTF-8 because the texts hold umlauts. The doctorTyping source
  // also locks the field, which a change from the system source does not do.
  void type(const char* key, const char* value) {
    service.updateField(QString::fromUtf8(key), QString::fromUtf8(value),
                        FieldUpdateSource::doctorTyping);
  }
  // Counts finished writes only: one that is still slow or that failed leaves the number as it
  // was, and the tests below rely on that.
  size_t updateCount() const { return store.updates().size(); }
};

// Every change restarts the two-second delay. The changes fall at 0, 1000 and 2000 ms, so the
// single write is due at 4000 ms and not at 2000 ms.
TEST_F(PatientFormServiceTest, ChangesWithinTheDelayGiveOneUpdateWithTheJoinedTranscript) {
  openPatient(QStringLiteral("p1"));
  type("opIndikation", "Gonarthrose rechts");
  clock.advance(1000ms);
  service.updateField(QStringLiteral("transcript"), QStringLiteral("a"), FieldUpdateSource::system);
  clock.advance(1000ms);
  service.updateField(QStringLiteral("temporaryTranscript"), QStringLiteral("b"),
                      FieldUpdateSource::system);
  // This reaches 3999 ms, one short of the deadline, to pin the delay to the millisecond; the next
  // step of 1 ms triggers the save.
  clock.advance(1999ms);
  EXPECT_EQ(updateCount(), 0u);
  clock.advance(1ms);

  // An ASSERT rather than an EXPECT, because front() on an empty list would be undefined
  // behaviour.
  ASSERT_EQ(updateCount(), 1u);
  const auto& update = store.updates().front();
  EXPECT_EQ(update.patientId, QStringLiteral("p1"));
  EXPECT_EQ(text(update.fields, "op_indikation"), QStringLiteral("Gonarthrose rechts"));
  // The two transcripts are joined with a line break for the row only. The form keeps them apart,
  // so its transcript is still "a" afterwards and a second save cannot append "b" twice.
  EXPECT_EQ(text(update.fields, "transcript"), QStringLiteral("a\nb"));
  EXPECT_EQ(text(update.fields, "updated_at"), QStringLiteral("2026-01-15T09:00:04.000"));
  // These are form keys without a column of that name: the first is stored as op_indikation, the
  // second goes into transcript, and the third is only shown.
  for (const char* neverStored : {"opIndikation", "temporaryTranscript", "errorMessage"})
    EXPECT_FALSE(update.fields.contains(neverStored)) << neverStored;
  EXPECT_EQ(service.form().transcript, QStringLiteral("a"));
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[PATIENT_SAVE] SUCCESS: Patient data saved successfully")));
  // Far past the delay, to show that the earlier changes left no second timer behind.
  clock.advance(10s);
  EXPECT_EQ(updateCount(), 1u);
}

// With no transcript to join, the temporary one is stored without a leading line break. The
// findings are needed because a temporary transcript alone does not count as content.
TEST_F(PatientFormServiceTest, TemporaryTranscriptAloneIsUsedAsTheTranscript) {
  openPatient(QStringLiteral("p1"));
  type("findings", "unauffällig");
  service.updateField(QStringLiteral("temporaryTranscript"), QStringLiteral("b"),
                      FieldUpdateSource::system);
  runTask(service.save());
  ASSERT_EQ(updateCount(), 1u);
  EXPECT_EQ(text(store.updates().front().fields, "transcript"), QStringLiteral("b"));
}

// Two separate guards stop a save: the missing patient id and a form with nothing worth storing.
// Each has its own log line.
TEST_F(PatientFormServiceTest, FormWithoutIdOrWithoutContentSendsNothing) {
  type("history", "Schmerzen seit drei Tagen");  // no patient bound yet
  clock.advance(2s);
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[PATIENT_SAVE] WARNING: Skipping save - Patient ID is empty")));

  // Binding p1 also drops the history typed without a patient; if it survived, the form would have
  // content and the save below would write it to p1.
  openPatient(QStringLiteral("p1"));
  service.updateField(QStringLiteral("temporaryTranscript"), QStringLiteral("noch offen"),
                      FieldUpdateSource::system);
  service.updateField(QStringLiteral("errorMessage"), QStringLiteral("x"),
                      FieldUpdateSource::system);
  // The auto-save and the explicit save both meet the same form, and neither may write.
  clock.advance(2s);
  runTask(service.save());
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[PATIENT_SAVE] INFO: Skipping save - No data to save")));
  EXPECT_EQ(updateCount(), 0u);
}

TEST_F(PatientFormServiceTest, PatientSwitchWritesThePreviousRowFirstThenBindsTheNewOne) {
  openPatient(QStringLiteral("p1"));
  store.addRow(QStringLiteral("p2"));
  // The delay applies to the next write only, which is p1's; the write of p2 after it runs at
  // normal speed.
  store.slowNextWrites({500ms});
  type("history", "Anamnese von p1");
  clock.advance(1000ms);

  // Only 1000 ms have passed, so p1's text is still waiting for the auto-save. The switch hands it
  // over for writing at once and does not wait: the form is already bound to p2 and empty while
  // p1's write runs.
  service.setPatientId(QStringLiteral("p2"));
  EXPECT_EQ(service.patientId(), QStringLiteral("p2"));
  EXPECT_EQ(service.form().history, QString());
  type("history", "Anamnese von p2");
  auto saveOfP2 = service.save();  // waits for p1's slow write
  EXPECT_EQ(updateCount(), 0u);
  // Ends p1's write, which began at the switch. Only then can p2's save proceed, so the updates
  // keep the order p1, p2.
  clock.advance(500ms);
  runTask(std::move(saveOfP2));

  ASSERT_EQ(updateCount(), 2u);
  EXPECT_EQ(store.updates()[0].patientId, QStringLiteral("p1"));
  EXPECT_EQ(text(store.updates()[0].fields, "history"), QStringLiteral("Anamnese von p1"));
  EXPECT_EQ(store.updates()[1].patientId, QStringLiteral("p2"));
  // The rows are checked as well as the updates, to show that neither patient's text ended up with
  // the other.
  EXPECT_EQ(text(store.row(QStringLiteral("p1")), "history"), QStringLiteral("Anamnese von p1"));
  EXPECT_EQ(text(store.row(QStringLiteral("p2")), "history"), QStringLiteral("Anamnese von p2"));
}

// Binding the id already bound must not act like a switch: text, lock and the waiting auto-save
// all survive, and the text is still written exactly once.
TEST_F(PatientFormServiceTest, SwitchingToTheSamePatientKeepsEverything) {
  openPatient(QStringLiteral("p1"));
  type("history", "bleibt");
  service.setPatientId(QStringLiteral("p1"));
  EXPECT_EQ(service.form().history, QStringLiteral("bleibt"));
  EXPECT_TRUE(protection.isLocked(QStringLiteral("history")));
  clock.advance(2s);
  EXPECT_EQ(updateCount(), 1u);
}

// Saves never overlap. The first takes "alt" and is held for a second; the other two wait, and the
// content is read when the next write starts, not when save() was called. So "neuer" is never
// written.
TEST_F(PatientFormServiceTest, RacingSavesLeaveTheNewestContentInTheRow) {
  openPatient(QStringLiteral("p1"));
  store.slowNextWrites({1000ms});
  type("history", "alt");
  auto first = service.save();
  type("history", "neuer");
  auto second = service.save();
  type("history", "neuester");
  auto third = service.save();
  EXPECT_EQ(updateCount(), 0u);
  clock.advance(1000ms);
  // All three tasks must finish although only two writes happen: a save whose content was covered
  // by another's write still completes.
  runTask(std::move(first));
  runTask(std::move(second));
  runTask(std::move(third));

  ASSERT_EQ(updateCount(), 2u);  // the waiting save took the newest content once
  EXPECT_EQ(text(store.updates()[0].fields, "history"), QStringLiteral("alt"));
  EXPECT_EQ(text(store.updates()[1].fields, "history"), QStringLiteral("neuester"));
  EXPECT_EQ(text(store.row(QStringLiteral("p1")), "history"), QStringLiteral("neuester"));
}

TEST_F(PatientFormServiceTest, FlushWritesWhatWaitsAndWaitsForTheWriteInFlight) {
  openPatient(QStringLiteral("p1"));
  runTask(service.flush());
  EXPECT_EQ(updateCount(), 0u);  // nothing waited
  type("history", "Husten");
  runTask(service.flush());  // at once, not after the auto-save delay
  ASSERT_EQ(updateCount(), 1u);
  EXPECT_EQ(text(store.row(QStringLiteral("p1")), "history"), QStringLiteral("Husten"));

  store.slowNextWrites({1000ms});
  type("history", "Husten seit Mai");
  clock.advance(2s);  // the auto-save's write is under way
  // No change is waiting here, only a write in progress. The flush must stay unfinished until that
  // write ends, otherwise a caller could go on before the row holds the text.
  QCoro::Task<> flushing = service.flush();
  EXPECT_FALSE(flushing.isReady());
  clock.advance(1s);
  runTask(std::move(flushing));
  EXPECT_EQ(text(store.row(QStringLiteral("p1")), "history"), QStringLiteral("Husten seit Mai"));
  // Total of two, one per typed text: neither flush left a timer that would write the same content
  // again.
  clock.advance(10s);
  EXPECT_EQ(updateCount(), 2u);
}

// The auto-save has already run and failed, so no timer is pending. The flush must still treat the
// failed content as unsaved and write it.
TEST_F(PatientFormServiceTest, FlushTriesAFailedSaveAgain) {
  openPatient(QStringLiteral("p1"));
  store.setFailing(true);
  type("therapy", "Ibuprofen 600");
  clock.advance(2s);
  ASSERT_TRUE(service.saveFailed());
  store.setFailing(false);
  runTask(service.flush());
  EXPECT_FALSE(service.saveFailed());
  EXPECT_EQ(text(store.row(QStringLiteral("p1")), "therapy"), QStringLiteral("Ibuprofen 600"));
}

TEST_F(PatientFormServiceTest, FailedSaveKeepsTheContentShowsTheErrorAndRetriesOnTheNextChange) {
  openPatient(QStringLiteral("p1"));
  store.setFailing(true);
  type("diagnosis", "Gonarthrose");
  clock.advance(2s);

  // The store records nothing for a failed write, and the typed text stays in the form so that it
  // can be sent later.
  EXPECT_EQ(updateCount(), 0u);
  EXPECT_EQ(service.form().diagnosis, QStringLiteral("Gonarthrose"));
  EXPECT_EQ(service.errorMessage(), QStringLiteral("Fehler beim Speichern: connection lost"));
  EXPECT_TRUE(service.saveFailed());
  EXPECT_TRUE(logs.contains(QStringLiteral("[PATIENT_SAVE] Error: connection lost")));
  clock.advance(10s);  // no retry loop of its own
  EXPECT_EQ(updateCount(), 0u);

  store.setFailing(false);
  // Clearing the error text is enough of a change to start the delay again. The key itself is not
  // stored; the save sends the form's whole content, which still includes the diagnosis.
  service.updateField(QStringLiteral("errorMessage"), QString(), FieldUpdateSource::system);
  clock.advance(2s);
  ASSERT_EQ(updateCount(), 1u);
  EXPECT_EQ(text(store.updates().front().fields, "diagnosis"), QStringLiteral("Gonarthrose"));
  EXPECT_FALSE(service.saveFailed());
}

TEST_F(PatientFormServiceTest, FailedSaveOfThePreviousPatientIsRetriedAndNotShownOnTheNewOne) {
  openPatient(QStringLiteral("p1"));
  store.addRow(QStringLiteral("p2"));
  store.setFailing(true);
  type("history", "Anamnese von p1");
  // The switch writes p1's text at once and fails. The failure flag stays set because p1's text is
  // still unsaved, but the error text is not put on the form, which now shows p2.
  service.setPatientId(QStringLiteral("p2"));
  EXPECT_TRUE(service.saveFailed());
  EXPECT_EQ(service.errorMessage(), QString());

  store.setFailing(false);
  type("history", "Anamnese von p2");
  clock.advance(2s);
  // One change on p2 leads to two writes: the kept content of p1 goes first, then p2's. The flag
  // clears once both are stored.
  ASSERT_EQ(updateCount(), 2u);
  EXPECT_EQ(store.updates()[0].patientId, QStringLiteral("p1"));
  EXPECT_EQ(text(store.updates()[0].fields, "history"), QStringLiteral("Anamnese von p1"));
  EXPECT_EQ(store.updates()[1].patientId, QStringLiteral("p2"));
  EXPECT_FALSE(service.saveFailed());
}

// Unlike a switch, which writes the waiting text first, a reset throws it away. Five seconds is
// well past the delay, so a surviving timer would show up as an update.
TEST_F(PatientFormServiceTest, ResetDropsThePendingSaveAndForgetsThePatient) {
  openPatient(QStringLiteral("p1"));
  type("history", "wird gelöscht");
  icdProvenance.apply(Json::parse(R"({"J06.9": {"rule": "r1"}})"));
  service.reset();
  clock.advance(5s);
  EXPECT_EQ(updateCount(), 0u);
  EXPECT_EQ(service.patientId(), QString());
  EXPECT_EQ(service.formValue(), PatientFormData::empty());
  EXPECT_TRUE(protection.state().isEmpty());
  EXPECT_TRUE(icdProvenance.provenance().isEmpty());
}

// All three states belong to one patient; anything left over would lock p2's fields or explain
// codes that p2 does not have.
TEST_F(PatientFormServiceTest, PatientChangeResetsProtectionProvenanceAndVoiceMode) {
  openPatient(QStringLiteral("p1"));
  type("history", "x");
  icdProvenance.apply(Json::parse(R"({"J06.9": {"rule": "r1"}})"));
  voiceMode.setMode(QStringLiteral("history"), VoiceMode::editing);
  service.setPatientId(QStringLiteral("p2"));
  EXPECT_TRUE(protection.state().isEmpty());
  EXPECT_TRUE(icdProvenance.provenance().isEmpty());
  EXPECT_EQ(voiceMode.state(), VoiceModeState{});
}

// No patient is bound, so the form accepts changes before it can be saved. Each call replaces the
// form once, even the one that sets an empty error text, and that key does not land among the
// custom fields.
TEST_F(PatientFormServiceTest, KeysOutsideTheStandardFieldsAreCustomFields) {
  int replacements = 0;
  QObject::connect(&service, &PatientFormService::formChanged, [&] { ++replacements; });
  service.updateField(QStringLiteral("opIndikation"), QStringLiteral("OP"),
                      FieldUpdateSource::system);
  service.updateField(QStringLiteral("kontrolle"), QStringLiteral("in 2 Wochen"),
                      FieldUpdateSource::system);
  service.updateField(QStringLiteral("errorMessage"), QString(), FieldUpdateSource::system);
  EXPECT_EQ(replacements, 3);
  EXPECT_EQ(service.form().opIndikation, QStringLiteral("OP"));
  EXPECT_EQ(service.fieldValue(QStringLiteral("kontrolle")), QStringLiteral("in 2 Wochen"));
  EXPECT_EQ(service.fieldValue(QStringLiteral("nie_gesetzt")), QString());
  EXPECT_EQ(service.form().customFields, Json::parse(R"({"kontrolle": "in 2 Wochen"})"));
}

// The form is reset before loading, so both values can only come from the row. One is a standard
// field, the other travels inside the custom fields.
TEST_F(PatientFormServiceTest, SavedRowLoadsBackIntoTheForm) {
  openPatient(QStringLiteral("p1"));
  type("vorderabschnitt", "reizfrei");
  type("kontrolle", "in 2 Wochen");
  runTask(service.save());
  const std::optional<Json> row = runTask(store.loadRow(QStringLiteral("p1"), 1s));
  ASSERT_TRUE(row);
  service.reset();
  service.loadFromDatabase(*row);
  EXPECT_EQ(service.form().vorderabschnitt, QStringLiteral("reizfrei"));
  EXPECT_EQ(service.fieldValue(QStringLiteral("kontrolle")), QStringLiteral("in 2 Wochen"));
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[PATIENT_FORM_SERVICE] Loaded 1 custom fields from database")));
}

// Loading replaces the form instead of merging, so the old temporary transcript goes. A null
// column becomes empty text and the number 5 becomes "5". Custom fields given as a string instead
// of an object count as none, and unknown columns are skipped.
TEST_F(PatientFormServiceTest, LoadingReadsColumnsAndIgnoresMalformedCustomFields) {
  service.updateField(QStringLiteral("temporaryTranscript"), QStringLiteral("alt"),
                      FieldUpdateSource::system);
  service.loadFromDatabase(Json::parse(
      R"({"op_indikation": "OP", "history": null, "icd": 5, "custom_fields": "{\"a\": 1}", "unbekannt": "x"})"));
  EXPECT_EQ(service.form().opIndikation, QStringLiteral("OP"));
  EXPECT_EQ(service.form().history, QString());
  EXPECT_EQ(service.form().icd, QStringLiteral("5"));
  EXPECT_EQ(service.form().temporaryTranscript, QString());
  EXPECT_TRUE(service.form().customFields.empty());
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[PATIENT_FORM_SERVICE] Loaded 0 custom fields from database")));
}

// Template keys are column names: a null empties its field, a column not given keeps its text, and
// the form key opIndikation is ignored in favour of op_indikation.
TEST_F(PatientFormServiceTest, TemplateFieldsOverwriteOnlyTheGivenColumns) {
  service.updateField(QStringLiteral("history"), QStringLiteral("alt"), FieldUpdateSource::system);
  service.updateField(QStringLiteral("findings"), QStringLiteral("bleibt"),
                      FieldUpdateSource::system);
  service.updateField(QStringLiteral("kontrolle"), QStringLiteral("x"), FieldUpdateSource::system);
  service.applyTemplateFields(
      Json::parse(R"({"history": null, "op_indikation": "OP", "opIndikation": "ignoriert"})"));
  EXPECT_EQ(service.form().history, QString());
  EXPECT_EQ(service.form().findings, QStringLiteral("bleibt"));
  EXPECT_EQ(service.form().opIndikation, QStringLiteral("OP"));
  EXPECT_EQ(service.fieldValue(QStringLiteral("kontrolle")), QStringLiteral("x"));
  // The logged number is the count of keys given, so the ignored one is included.
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[PATIENT_FORM_SERVICE] Merged 3 fields, scheduling save")));

  // A custom_fields value that is no object empties the custom fields, so "kontrolle" is gone.
  // Nothing in this test was typed by the doctor, so no lock may exist.
  service.applyTemplateFields(Json::parse(R"({"custom_fields": 7})"));
  EXPECT_TRUE(service.form().customFields.empty());
  EXPECT_TRUE(protection.state().lockedFields.isEmpty());
}

}  // namespace
}  // namespace tirva
