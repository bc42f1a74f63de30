// The consultation screen's opening, its patient row and its automatic start, over the devstack.
#include "tests/consultation/consultation_fixture.h"

#include "app/patients/patient_cache.h"
#include "devstack/backend/field_dictation_endpoint.h"

#include <QScopeGuard>
#include <QTimer>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::runTask;
using test::waitUntil;
using ConversationPageTest = test::ConsultationFixture;

// The import runs twice against one database: the first finds nothing and inserts a row, the
// second has to end at that same row. The id is read from the stored row and then compared with
// the page, the form, the recording state and the cache, because a mismatch in one of them would
// tie later work to another patient.
TEST_F(ConversationPageTest, AnImportCreatesThePatientOnceWithItsAgeAndASecondImportFindsIt) {
  // Each new patient's practice window is looked up afresh.
  const auto targetCacheClears = std::make_shared<int>(0);  // outlives the test's screens
  consultation.setTargetCacheClear([targetCacheClears] { ++*targetCacheClears; });
  ConversationPageState* first = openImport(kSchmidt);
  ASSERT_TRUE(waitSettled(first));
  EXPECT_EQ(*targetCacheClears, 1);
  // The age is awaited on its own: a settled screen is not taken as proof that it is stored, and
  // the check below would fail on a row that still lacks it.
  ASSERT_TRUE(waitUntil([&] {
    const Json rows = storedPatients();
    return !rows.empty() && rows.at(0).value("age", Json()).is_number();
  }));

  const Json rows = storedPatients();
  ASSERT_EQ(rows.size(), 1u);
  const QString id = QString::number(rows.at(0).at("id").get<qint64>());
  EXPECT_EQ(first->patientId(), id);
  // 2025 - 1980 gives 45, but the birthday is still one day away, so the age is 45 - 1 = 44. A
  // plain difference of the years would fail here.
  EXPECT_EQ(rows.at(0).at("age"), 44);  // born 5 March 1980, today is 4 March 2025
  // Only the ciphertext is stored, and it reads back as the identifier.
  const QString ciphertext = rows.at(0).value("patientnumber", QString());
  EXPECT_FALSE(ciphertext.contains(QStringLiteral("Schmidt")));
  EXPECT_EQ(
      runTask(patients.crypto().decrypt(ciphertext, sha256Hex(test::kAccountPassword))).identifier,
      kSchmidt);
  EXPECT_EQ(first->ui().patientName(), kSchmidt);
  EXPECT_EQ(recording.patientForm().patientId(), id);
  EXPECT_EQ(recording.recording().state().patientId, id);
  EXPECT_EQ(patients.cache().lookup(kSchmidt), id);
  EXPECT_EQ(first->titleText(), kSchmidt);

  // The same patient imported again, written another way: found, nothing inserted.
  const int inserts = patientInserts();
  // The upper-case surname and the doubled space have to be levelled out before the patient is
  // matched. Compared letter by letter, this spelling would count as a new patient and raise the
  // insert count.
  ConversationPageState* second = openImport(QStringLiteral("SCHMIDT,  Eva 05.03.1980"));
  ASSERT_TRUE(waitSettled(second));
  // The count rises although the patient was found: the clear goes with the opening of an import,
  // not with the insert.
  EXPECT_EQ(*targetCacheClears, 2);
  EXPECT_EQ(second->patientId(), id);
  EXPECT_EQ(patientInserts(), inserts);
  EXPECT_EQ(storedPatients().size(), 1u);
  EXPECT_TRUE(second->errorMessage().isEmpty()) << second->errorMessage().toStdString();
  // By now the log holds the lines of both imports, so the comparison ignores case to catch the
  // second spelling as well. The birth year is searched for too, since it is part of the
  // identifier.
  for (const QString& line : logs.lines()) {
    EXPECT_FALSE(line.contains(QStringLiteral("Schmidt"), Qt::CaseInsensitive) ||
                 line.contains(QStringLiteral("1980")))
        << line.toStdString();
  }
}

// The creation says step by step what it did, with the new row's id and nothing of the patient.
TEST_F(ConversationPageTest, AnImportCreatingAPatientLogsItsStepsInOrder) {
  ConversationPageState* page = openImport(kSchmidt);
  ASSERT_TRUE(waitSettled(page));
  const QString id = page->patientId();
  ASSERT_FALSE(id.isEmpty());
  const QStringList steps{
      "[PATIENT_CREATION] Inserting patient into database...",
      "[PATIENT_CREATION] Database response: [{\"id\":" + id + "}]",
      "[PATIENT_CREATION] Adding patient to cache...",
      "[PATIENT_CREATION] SUCCESS: Patient created with ID: " + id,
      "[PATIENT_CREATION] Updating PatientFormProvider with new patient ID...",
      "[CONVERSATION_PAGE] Setting patient ID in recordingStateProvider for new patient: \"" + id +
          "\"",
      "[PATIENT_CREATION] PatientFormProvider updated"};
  // Counts the steps matched so far. A log line moves it on only if it equals the step awaited
  // next, so other lines may stand in between but a swapped pair is caught: for A, B, C logged as
  // A, C, B it stops at 2, and the message names C.
  qsizetype next = 0;
  for (const QString& line : logs.lines())
    if (next < steps.size() && line == steps[next]) ++next;
  EXPECT_EQ(next, steps.size()) << "missing or out of order: " << steps.value(next).toStdString()
                                << "\n"
                                << logs.lines().join('\n').toStdString();
}

TEST_F(ConversationPageTest, AListOpenedPatientLoadsItsRowAndNameAndBindsFormAndSession) {
  const QString ciphertext = encrypted(kSchmidt);
  const QString id = seedPatient({{"patientnumber", ciphertext},
                                  {"history", "Seit drei Tagen Halsschmerzen."},
                                  {"patient_gender", "f"},
                                  {"dauer", 95}});
  ConversationPageState* page = openFromList(id, ciphertext);
  ASSERT_TRUE(waitSettled(page));
  ASSERT_TRUE(waitUntil([&] { return page->ui().state().patientGender.has_value(); }));
  EXPECT_EQ(page->ui().patientName(), kSchmidt);
  EXPECT_TRUE(page->ui().nameError().isEmpty());
  EXPECT_EQ(recording.patientForm().fieldValue(QStringLiteral("history")),
            QStringLiteral("Seit drei Tagen Halsschmerzen."));
  EXPECT_EQ(page->ui().state().patientGender, QStringLiteral("f"));
  // The stored dauer of 95 comes back as 95 s of elapsed time, which the title row shows as 60 +
  // 35 s, so 01:35. It is awaited separately because it may arrive after the screen has settled.
  ASSERT_TRUE(waitUntil([&] { return recording.recording().state().elapsed == 95s; }));
  EXPECT_EQ(page->elapsedText(), QStringLiteral("01:35"));
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);  // no automatic start
  EXPECT_TRUE(page->isStillCurrent(id));
  // The appended digit makes an id that begins with the shown one, so a comparison by prefix would
  // be caught.
  EXPECT_FALSE(page->isStillCurrent(id + "0"));

  // The gender toggle: the other one is stored, the same one again clears it.
  page->chooseGender(QStringLiteral("m"));
  ASSERT_TRUE(waitUntil([&] { return storedPatient(id).value("patient_gender", "") == "m"; }));
  // The first press has to be stored before this one, or the wait below could not tell a cleared
  // gender from one not yet written. Clearing stores null, not an empty text.
  page->chooseGender(QStringLiteral("m"));
  ASSERT_TRUE(waitUntil([&] { return storedPatient(id).at("patient_gender").is_null(); }));
  EXPECT_FALSE(page->ui().state().patientGender.has_value());
}

TEST_F(ConversationPageTest, AVanishedRowIsReportedFromTheListAndRecreatedFromAnImport) {
  const QString ciphertext = encrypted(kSchmidt);
  const QString gone = seedPatient({{"patientnumber", ciphertext}});
  // The cache is filled by hand so that it still points to the row removed next; without this
  // entry the later check that the lookup is empty would prove nothing.
  patients.cache().add(gone, ciphertext, kSchmidt);
  removePatient(gone);
  ASSERT_TRUE(storedPatients().empty());

  // A list opening reports the missing row and drops the stale cache entry, but inserts nothing.
  ConversationPageState* fromList = openFromList(gone, ciphertext);
  ASSERT_TRUE(waitSettled(fromList));
  EXPECT_EQ(fromList->errorMessage(), ConversationPageState::kPatientNotFound);
  EXPECT_FALSE(patients.cache().lookup(kSchmidt).has_value());
  EXPECT_TRUE(storedPatients().empty());

  // The import is given the same dead id, yet it also carries the plain identifier, from which the
  // patient can be created again. The screen, form and cache must then all hold the new id, as
  // work under the old one would have no row.
  ConversationPageState* fromImport = openImport(kSchmidt, gone);
  ASSERT_TRUE(waitSettled(fromImport));
  const Json rows = storedPatients();
  ASSERT_EQ(rows.size(), 1u);
  const QString recreated = QString::number(rows.at(0).at("id").get<qint64>());
  EXPECT_NE(recreated, gone);
  EXPECT_EQ(fromImport->patientId(), recreated);
  EXPECT_TRUE(fromImport->errorMessage().isEmpty()) << fromImport->errorMessage().toStdString();
  EXPECT_EQ(recording.patientForm().patientId(), recreated);
  EXPECT_EQ(patients.cache().lookup(kSchmidt), recreated);
}

TEST_F(ConversationPageTest, AFailedRecoveryEndsTheLoadingWithTheInitialisationError) {
  const QString gone = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  removePatient(gone);
  // With the account's password gone from the store, the recreation that succeeds in the test
  // above fails. The row is seeded and removed first, so the import still starts from an id
  // without a row.
  runTask(account.store.remove(AuthService::kUserPasswordKey));

  ConversationPageState* page = openImport(kSchmidt, gone);
  ASSERT_TRUE(waitUntil([&] { return !page->errorMessage().isEmpty(); }));
  // The failure has to end the loading as well as set the message; otherwise the screen would stay
  // in its loading state with no row to wait for.
  EXPECT_FALSE(page->ui().isLoading());
  EXPECT_TRUE(page->errorMessage().startsWith(
      QStringLiteral("Fehler bei der Initialisierung des neuen Patienten: ")))
      << page->errorMessage().toStdString();
  EXPECT_TRUE(storedPatients().empty());
}

// The screen goes while its new patient's row is inserted, and the insert fails: the failure
// is logged, and nothing of the deleted screen is touched.
TEST_F(ConversationPageTest, AnImportLeftWhileItsRowIsInsertedEndsWithoutTheScreen) {
  devstack.failRequests("POST", QStringLiteral("/rest/v1/patients"), 500);
  ConversationPageState* page = openImport(kSchmidt);
  bool left = false;
  // The line comes just before the insert is sent; the page goes before its answer.
  LogHook capture;
  // The new hook passes every line on to the one it replaces, so the log capture goes on
  // collecting. The page is closed from a zero timer, not inside the hook: the line is logged from
  // within the creation itself, and closing there would delete the screen under the running call.
  capture = setLogHook([&](LogLevel level, const QString& line) {
    if (line.contains(QStringLiteral("[PATIENT_CREATION] Inserting patient into database")))
      QTimer::singleShot(0, [&] {
        closePage(page);
        left = true;
      });
    capture(level, line);
  });
  // The hook refers to locals of this test and must be gone before they are. The guard is declared
  // after them, so it runs first on leaving the scope, also when an ASSERT returns early.
  const auto restore = qScopeGuard([&] { setLogHook(capture); });
  ASSERT_TRUE(waitUntil([&] { return left; }));
  EXPECT_TRUE(
      waitUntil([&] { return logs.contains(QStringLiteral("[PATIENT_CREATION] Error: ")); }));
  // The line that reads the screen's own state is left out once the screen is gone.
  EXPECT_FALSE(logs.contains(QStringLiteral("[PATIENT_CREATION] Current state")));
  EXPECT_TRUE(storedPatients().empty());
  EXPECT_FALSE(patients.cache().lookup(kSchmidt).has_value());
}

TEST_F(ConversationPageTest, ANameThatCannotBeDecryptedShowsTheCiphertextWithItsError) {
  const QString id = seedPatient({{"patientnumber", "AAAA:BBBB:CCCC"}});
  ConversationPageState* page = openFromList(id, QStringLiteral("AAAA:BBBB:CCCC"));
  ASSERT_TRUE(waitSettled(page));
  EXPECT_EQ(page->ui().patientName(), QStringLiteral("AAAA:BBBB:CCCC"));
  EXPECT_EQ(page->ui().nameError(), QStringLiteral("Name konnte nicht entschlüsselt werden"));
  // The error is cut to its first 20 characters in the title.
  EXPECT_EQ(page->titleText(), QStringLiteral("Patient: AAAA:BBBB:CCCC (Name konnte nicht en)"));
  // The failed name must not enter the cache, where the ciphertext would later pass for a
  // decrypted name.
  EXPECT_FALSE(patients.cache().decryptedName(QStringLiteral("AAAA:BBBB:CCCC")).has_value());
}

TEST_F(ConversationPageTest, RecordingWithoutAPatientWarnsAndStartsNothing) {
  // Neither an id nor a raw identifier is given, so there is no row to load and nothing to create
  // a patient from.
  ConversationPageState* page = open({{"patientId", ""}, {"patientName", ""}});
  ASSERT_TRUE(waitSettled(page));
  EXPECT_EQ(page->errorMessage(),
            QStringLiteral("Patienten-ID fehlt. Bitte öffnen Sie den Patienten erneut."));
  page->toggleRecording(page->recordPressStops());
  EXPECT_EQ(page->property("messageBar").value<QObject*>()->property("text").toString(),
            QStringLiteral("Aufnahme nicht möglich: Der Patient ist noch nicht bereit."));
  EXPECT_EQ(page->property("messageBar").value<QObject*>()->property("kind").toString(),
            QStringLiteral("warning"));
  // No upgrade request has reached the endpoint, so the press was refused before a connection was
  // tried.
  EXPECT_EQ(endpoint.upgradeRequestCount(), 0);
}

// A dictation still running when another consultation opens would block that screen's every
// recording: the opening ends it.
TEST_F(ConversationPageTest, AScreenOpeningOverAStuckDictationEndsIt) {
  devstack::FieldDictationEndpoint dictations{
      backend, [](const QString& token) { return !token.isEmpty(); }};
  const QString meier = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ConversationPageState* first = openFromList(meier, encrypted(kSchmidt));
  ASSERT_TRUE(waitSettled(first));
  // A QCoro task starts running when it is called, so the dictation is under way from here while
  // the test goes on without awaiting it. The exception is swallowed inside because an ended
  // dictation is the expected outcome.
  QCoro::Task<> dictating = [&]() -> QCoro::Task<> {
    try {
      co_await recording.recording().startFieldRecording(QStringLiteral("findings"), QString(),
                                                         meier);
    } catch (...) {
      // Ended by the reset.
    }
  }();
  // The target field must be set before the second screen opens, or that opening would find no
  // dictation to end.
  ASSERT_TRUE(waitUntil([&] { return recording.recording().state().targetFieldName.has_value(); }));

  openImport(QStringLiteral("Neumann, Jonas 12.12.2012"));

  // Nothing is awaited between the opening and these checks: the reset must be done by the time
  // openImport returns.
  EXPECT_FALSE(recording.recording().state().targetFieldName.has_value());
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
  EXPECT_TRUE(
      logs.contains("[CONVERSATION_PAGE] Detected stuck field recording state, forcing reset"));
  run(1s);
}

// ---- the automatic start ----

class AutoRecordTest : public test::ConsultationFixture {
protected:
  // The setting is switched on after the base set-up and before a test opens its screen. Starts
  // are counted at the state connecting, which comes before recording, so an attempt counts even
  // if it gets no further.
  void SetUp() override {
    ConsultationFixture::SetUp();
    runTask(preferences.setBool(QStringLiteral("auto_record_on_hotkey"), true));
    QObject::connect(&recording.recording(), &RecordingStateNotifier::stateChanged, [this] {
      if (recording.recording().state().state == RecordingState::connecting) ++starts;
    });
  }
  // The letter import takes the import, so the opening starts nothing of its own.
  void letterImportTakesIt() {
    // A test must install this before it opens the import. What starts then comes from its own
    // call to tryAutoRecord, and the count is not mixed with the opening's start.
    consultation.services().applyBoundTemplate = [](ConversationPageState&) -> QCoro::Task<bool> {
      co_return true;
    };
  }
  int starts = 0;
};

TEST_F(AutoRecordTest, AnImportStartsTheRecordingOnceHalfASecondAfterTheOpening) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ConversationPageState* page = openImport(kSchmidt, id);
  ASSERT_TRUE(waitSettled(page));
  // The log line marks the beginning of the half second. Waiting for it keeps the loading time out
  // of the measurement: 490 ms is just short of 500 ms, and 490 + 20 = 510 ms just past it.
  ASSERT_TRUE(waitUntil([&] { return logs.contains("[AUTO-RECORD] Starting: patient=" + id); }));
  run(490ms);
  EXPECT_EQ(starts, 0);
  run(20ms);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(toasts.contains(QStringLiteral("info:Automatische Aufnahme")));
  ASSERT_TRUE(
      runUntil([&] { return recording.recording().state().state == RecordingState::recording; }));
  // Well beyond the delay, so a second start from the same opening would show up in the count.
  run(3s);
  EXPECT_EQ(starts, 1);
}

TEST_F(AutoRecordTest, APatientNotReadyIsTriedOnceMoreOneSecondLater) {
  letterImportTakesIt();
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ConversationPageState* page = openImport(kSchmidt, id);
  page->tryAutoRecord();  // still loading
  ASSERT_TRUE(logs.contains("[AUTO-RECORD] Patient not ready or error occurred, skipping"));
  ASSERT_TRUE(waitSettled(page));
  // The retry is due 1000 ms after the first try and the recording 500 ms after that, at 1500 ms.
  // 990 + 520 = 1510 ms passes this point, whatever time the settling took.
  run(990ms);
  EXPECT_EQ(starts, 0);
  run(520ms);  // the retry at 1 s, then its half second
  EXPECT_EQ(starts, 1);
  run(3s);
  EXPECT_EQ(starts, 1);
}

TEST_F(AutoRecordTest, NoStartForAPatientTheScreenNoLongerShows) {
  letterImportTakesIt();
  ConversationPageState* page = openImport(kSchmidt);
  // The retry remembers the patient id of this moment, which is empty. When it comes due the
  // screen shows the new row's id, the two differ, and the retry gives up instead of recording for
  // a patient it was not asked for.
  page->tryAutoRecord();  // no patient yet: tried again in 1 s for the patient of now
  ASSERT_TRUE(waitSettled(page));
  ASSERT_FALSE(page->patientId().isEmpty());  // the row was created meanwhile
  run(3s);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
}

TEST_F(AutoRecordTest, AScreenClosedDuringTheDelayStartsNothing) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ConversationPageState* page = openImport(kSchmidt, id);
  ASSERT_TRUE(waitSettled(page));
  // The screen has to close while the half second is running; closed earlier, it would only show
  // that a start not yet planned does not happen.
  ASSERT_TRUE(waitUntil([&] { return logs.contains("[AUTO-RECORD] Starting: patient=" + id); }));
  page->dispose();
  navigator.pop();
  run(2s);
  EXPECT_EQ(starts, 0);
}

TEST_F(AutoRecordTest, SwitchedOffInTheSettingsNothingStarts) {
  // Overrides what the set-up stored, and has to come before the opening, which reads the setting.
  runTask(preferences.setBool(QStringLiteral("auto_record_on_hotkey"), false));
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ConversationPageState* page = openImport(kSchmidt, id);
  ASSERT_TRUE(waitSettled(page));
  // The line proves that the automatic start was considered and turned down, so the zero below
  // does not merely mean that the test looked too early.
  ASSERT_TRUE(waitUntil(
      [&] { return logs.contains("[AUTO-RECORD] Feature disabled in settings, skipping"); }));
  run(2s);
  EXPECT_EQ(starts, 0);
}

}  // namespace
}  // namespace tirva
