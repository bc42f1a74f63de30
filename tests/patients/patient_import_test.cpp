/*
 * Runs patient imports and judges them by what they leave behind: the result, the top page with
 * its arguments, the toasts, the log and the identity cache. A test seeds encrypted rows, imports
 * an identifier and reads those traces back. The navigator starts at /home, and tests that import
 * twice either return there or check how the pages stack up. The last test checks, on simulated
 * windows, that an import brings the application's own window to the front.
 */
#include "tests/patients/hotkey_fixture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

const QString kImportSchmidt = QStringLiteral("Schmidt, Eva 05.03.1980");
// The same patient as another practice system writes her.
const QString kSchmidtAsRead = QStringLiteral("Schmidt | Eva | 05.03.1980");

class PatientImportTest : public test::HotkeyFixture {
protected:
  // Blocks until the import task has finished, so the checks after it see the final state. A
  // window or insurance left out stays an empty optional, and its page argument is then missing
  // altogether.
  PatientImportResult import(const QString& identifier, std::optional<qint64> window = {},
                             std::optional<QString> insurance = {}) {
    return test::runTask(importer.importPatient(identifier, window, insurance));
  }
};

TEST_F(PatientImportTest, AnUncachedEncryptedRowMatchesWarmsTheCacheAndOpensTheConsultation) {
  patientTexts << "Schmidt"
               << "05.03.1980";
  seedPatient(encrypted(QStringLiteral("Meier, Hans 01.02.1970")));
  const QString id = seedPatient(encrypted(kImportSchmidt));
  // A warm cache could answer without the rows, and the test would prove nothing about download
  // and decryption. The row is stored with a comma and read with bars, so both spellings have to
  // lead to one key.
  ASSERT_FALSE(identity.cache().lookup(kSchmidtAsRead));

  const PatientImportResult result = import(kSchmidtAsRead, 0x101, QStringLiteral("Privat"));

  EXPECT_EQ(result, PatientImportResult::succeeded(id));
  EXPECT_EQ(identity.cache().lookup(kSchmidtAsRead), id);
  EXPECT_TRUE(logs.contains("PatientImportService: Cache warmed for patient " + id));
  EXPECT_EQ(top().name, "/conversation");
  EXPECT_EQ(topArguments(), (QVariantMap{{"patientId", id},
                                         {"patientName", ""},
                                         {"initialRawPatientIdentifier", kSchmidtAsRead},
                                         {"imported", true},
                                         {"fromHotkey", true},
                                         {"emrWindowHandle", qint64(0x101)},
                                         {"insuranceType", "Privat"}}));
  EXPECT_EQ(toasts, (QList<test::ShownToast>{
                        {"success", "Patient erkannt", "Öffne Patient: " + kSchmidtAsRead}}));
  EXPECT_EQ(recording.patientForm().patientId(), id);

  // The second import of the patient needs no download.
  const int downloads = devstack.countRequests("GET", "/rest/v1/patients");
  navigator.replaceAll("/home");
  EXPECT_EQ(import(kSchmidtAsRead), PatientImportResult::succeeded(id));
  EXPECT_EQ(devstack.countRequests("GET", "/rest/v1/patients"), downloads);
}

TEST_F(PatientImportTest, AnUnknownPatientOpensAnEmptyConsultationThatCreatesTheRow) {
  patientTexts << "Neumann";
  seedPatient(encrypted(kImportSchmidt));
  const PatientImportResult result = import(QStringLiteral("Neumann, Jonas 12.12.2012"));
  // No match is still a success: the result carries no id, and the page gets an empty patientId
  // rather than none.
  EXPECT_EQ(result, PatientImportResult::succeeded(std::nullopt));
  EXPECT_EQ(topArguments().value("patientId"), "");
  EXPECT_FALSE(topArguments().contains("emrWindowHandle"));
  EXPECT_FALSE(topArguments().contains("insuranceType"));
  ASSERT_FALSE(toasts.isEmpty());
  EXPECT_EQ(toasts[0].kind, "success");
  EXPECT_EQ(toasts[0].title, "Patient erkannt");
  EXPECT_TRUE(toasts[0].text.startsWith("Neuer Patient: ")) << toasts[0].text.toStdString();
  EXPECT_TRUE(logs.contains("PatientImportService: Slow path required for a new patient"));
}

TEST_F(PatientImportTest, TwoRowsOfOneKeyMatchOneOfThemAndAnUndecryptableRowNeverMatches) {
  // The comma and the bar spelling of one patient, in two rows; either id is a right answer, no id
  // or a third one is not.
  const QStringList sameKey{seedPatient(encrypted(kImportSchmidt)),
                            seedPatient(encrypted(kSchmidtAsRead))};
  // Not a ciphertext of this account: its failure text must not serve as a name.
  seedPatient(
      QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA==:AAAAAAAAAAAAAAAAAAAAAA==:AAAAAAAAAAAAAAAAAAAAAA=="));
  // The table has no order of its own, so which of the two the download answers last varies.
  const std::optional<QString> found = import(kImportSchmidt).patientId;
  ASSERT_TRUE(found);
  EXPECT_TRUE(sameKey.contains(*found));
  navigator.replaceAll("/home");
  // Asks for the failure text itself as a patient. If a failed row were keyed by that text, the
  // undecryptable row above would match here.
  EXPECT_EQ(import(PatientNameCrypto::kDecryptionFailed).patientId, std::nullopt);
}

// A practice's thousands of patients are decrypted and keyed on several threads; the match and
// the failures must come out as with a few.
TEST_F(PatientImportTest, AmongManyRowsThePatientMatchesAndNoUndecryptableRowEver) {
  const QString undecryptable =
      QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA==:AAAAAAAAAAAAAAAAAAAAAA==:AAAAAAAAAAAAAAAAAAAAAA==");
  QStringList patientnumbers;
  for (int i = 0; i < 1500; ++i) {
    // Rows 7, 22, 37 and so on are unreadable, 100 of the 1500, which leaves the 1400 of the log
    // line below. Row 1234 can take the wanted patient without changing that count, as 1234 % 15
    // is 4; 1492 % 15 is 7, which makes it the last unreadable row.
    patientnumbers.append(i % 15 == 7
                              ? undecryptable
                              : encrypted(QStringLiteral("Patient%1, Vorname 1.1.1950").arg(i)));
  }
  patientnumbers[1234] = encrypted(kImportSchmidt);
  const QStringList ids = seedPatients(patientnumbers);
  ASSERT_EQ(ids.size(), 1500);

  EXPECT_EQ(import(kSchmidtAsRead).patientId, ids[1234]);
  EXPECT_TRUE(logs.contains("[PATIENT_IMPORT] Successfully decrypted 1400 patient names"));
  EXPECT_TRUE(logs.contains("[PATIENT_IMPORT] Failed to decrypt patient " + ids[1492] + ": " +
                            PatientNameCrypto::kDecryptionFailed));
  navigator.replaceAll("/home");
  EXPECT_EQ(import(QStringLiteral("Patient1499, Vorname 1.1.1950")).patientId, ids[1499]);
  navigator.replaceAll("/home");
  EXPECT_EQ(import(PatientNameCrypto::kDecryptionFailed).patientId, std::nullopt);
}

// The rows are downloaded in spans of ids at once: the match is found across them, another
// account's rows between them are never read, and a span that cannot be read fails the lookup as
// the one download did.
TEST_F(PatientImportTest, RowsReadInSpansMatchOnlyTheAccountsOwnAndAnUnreadableSpanFailsAll) {
  const QString other = devstack.createUser("kollegin@praxis.example", "Kollegin!2024");
  // Readable with this account's key: read by mistake, another account's row would match.
  const QString othersSchmidt = encrypted(kImportSchmidt);
  Json rows = Json::array();
  // Own and foreign rows alternate, 1800 in total, so that reading by id alone would pick up the
  // other account's rows too. Among the account's own rows just number 640 has the wanted name.
  for (int i = 0; i < 900; ++i) {
    const QString name = i == 640 ? kImportSchmidt : QStringLiteral("Patient%1, Vorname").arg(i);
    rows.push_back({{"user_id", account.id}, {"patientnumber", encrypted(name)}});
    rows.push_back({{"user_id", other}, {"patientnumber", othersSchmidt}});
  }
  // The answer covers both accounts. Keeping the own ids in its order makes ids[i] the row named
  // with i, so ids[640] is the patient looked for.
  QStringList ids;
  for (const Json& row :
       devstack.control("POST", "/rows", Json{{"table", "patients"}, {"rows", rows}}))
    if (row.at("user_id").get<QString>() == account.id)
      ids.append(QString::number(row.at("id").get<qint64>()));
  ASSERT_EQ(ids.size(), 900);
  EXPECT_EQ(import(kSchmidtAsRead).patientId, ids[640]);
  EXPECT_TRUE(logs.contains("[PATIENT_IMPORT] Successfully decrypted 900 patient names"));

  // One row with a null patientnumber spoils the whole lookup: Patient12 is stored and readable,
  // yet comes back as not found.
  devstack.control(
      "POST", "/rows",
      Json{{"table", "patients"},
           {"rows", Json::array({{{"user_id", account.id}, {"patientnumber", nullptr}}})}});
  navigator.replaceAll("/home");
  EXPECT_EQ(import(QStringLiteral("Patient12, Vorname")).patientId, std::nullopt);
  EXPECT_TRUE(logs.contains("[PATIENT_IMPORT] Error fetching/decrypting patients: "));
}

TEST_F(PatientImportTest, TheSessionsOwnPatientKeepsItsScreenAndItsRecording) {
  const QString id = seedPatient(encrypted(kImportSchmidt));
  recording.recording().setPatientId(id);
  recording.patientForm().setPatientId(id);
  recording.patientForm().updateField("history", "Seit drei Tagen Halsschmerzen",
                                      FieldUpdateSource::doctorTyping);
  navigator.push("/conversation", QVariantMap{{"patientId", id}, {"fromHotkey", false}});
  // Pages are compared by id, since a new page for the same patient would show the same name and
  // arguments.
  const quint64 shown = top().id;

  EXPECT_EQ(import(kSchmidtAsRead), PatientImportResult::succeeded(id));
  EXPECT_EQ(top().id, shown);
  EXPECT_EQ(navigator.depth(), 2);
  EXPECT_EQ(recording.patientForm().form().history, "Seit drei Tagen Halsschmerzen");
  EXPECT_TRUE(logs.contains("PatientImportService: Patient " + id +
                            " already open - skipping navigation, keeping page and any active "
                            "recording"));
}

TEST_F(PatientImportTest, AnImportReplacesEarlierImportsButKeepsAConsultationFromTheList) {
  const QString listed = seedPatient(encrypted(QStringLiteral("Meier, Hans 01.02.1970")));
  navigator.push("/conversation", QVariantMap{{"patientId", listed}, {"fromHotkey", false}});
  const quint64 fromList = top().id;
  import(QStringLiteral("Neumann, Jonas 12.12.2012"));
  import(QStringLiteral("Berg, Lina 03.04.2005"));
  // Home, the listed consultation and Berg's import make three; had Neumann's page not given way
  // to Berg's, the depth would be 4. One pop therefore has to uncover the listed consultation.
  ASSERT_EQ(navigator.depth(), 3);
  EXPECT_EQ(topArguments().value("initialRawPatientIdentifier"), "Berg, Lina 03.04.2005");
  navigator.pop();
  EXPECT_EQ(top().id, fromList);
}

TEST_F(PatientImportTest, WithoutAScreenNothingOpensAndTheCallerIsTold) {
  screen.detach();
  // Without a screen the result alone carries the failure: no page opens and no toast appears.
  const PatientImportResult result = import(kImportSchmidt);
  EXPECT_EQ(result, PatientImportResult::failed("Navigation context not available"));
  EXPECT_EQ(top().name, "/home");
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(PatientImportTest, BeforeTheSecondFactorNothingOpensOverTheSignInScreens) {
  test::runTask(account.client.auth().signOut(5s));
  navigator.replaceAll("/login");
  EXPECT_EQ(import(kImportSchmidt), PatientImportResult::failed("No user logged in"));
  EXPECT_EQ(top().name, "/login");
  EXPECT_EQ(toasts, (QList<test::ShownToast>{
                        {"error", "Fehler beim Schnellzugriff",
                         "Der Patient konnte nicht geöffnet werden: Sitzung abgelaufen. Bitte "
                         "melden Sie sich erneut an."}}));
}

TEST_F(PatientImportTest, ACallerThatGaveUpGetsNoScreen) {
  // Calls the importer directly because import() passes no callback. The callback's false stands
  // for a caller that no longer waits, whatever argument it is given.
  const PatientImportResult result =
      test::runTask(importer.importPatient(kImportSchmidt, {}, {}, [](auto) { return false; }));
  EXPECT_FALSE(result.success);
  EXPECT_EQ(top().name, "/home");
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(PatientImportTest, AFailedDownloadTreatsThePatientAsNew) {
  seedPatient(encrypted(kImportSchmidt));
  devstack.failRequests("GET", "/rest/v1/patients", 500);
  // The patient is stored, yet the result equals that of an unknown one: an answer of 500 takes
  // away the match but does not fail the import. The log line tells the two cases apart.
  EXPECT_EQ(import(kImportSchmidt), PatientImportResult::succeeded(std::nullopt));
  EXPECT_TRUE(logs.contains("[PATIENT_IMPORT] Error fetching/decrypting patients: "));
}

// The stored preference and the own window's state before an import, with the state expected after
// it. An empty preference is not written at all, so the default counts.
struct FrontCase {
  std::optional<bool> maximizePreference;
  bool iconic;
  bool maximised;  // afterwards
};

class ApplicationWindowFrontTest : public test::HotkeyFixture,
                                   public ::testing::WithParamInterface<FrontCase> {};

TEST_P(ApplicationWindowFrontTest, TheOwnWindowComesToTheFrontMaximisedUnlessSwitchedOff) {
  const FrontCase c = GetParam();
  if (c.maximizePreference)
    test::runTask(preferences.setBool("maximize_tirva_enabled", *c.maximizePreference));
  // Added before the practice system's window, which then takes the focus; if the own window were
  // in front already, the foreground check would pass without the import doing anything.
  const desktop_sim::Handle own = addOwnWindow(c.iconic);
  addWindow(QStringLiteral("Praxis Dr. Kern"));  // the practice system has the focus
  // A window of another program whose title names the product is not the application's.
  sim.addWindow({.title = u"Tirva – Handbuch.pdf", .processId = 999});

  test::runTask(importer.importPatient(kImportSchmidt));

  EXPECT_EQ(sim.foreground(), own);
  EXPECT_EQ(sim.window(own)->spec.maximised, c.maximised);
  EXPECT_FALSE(sim.window(own)->spec.iconic);
}

// An unset preference counts as switched on, so the window ends maximised. Switched off, it still
// comes to the front, and the last case restores it from minimised without maximising it.
INSTANTIATE_TEST_SUITE_P(Preference, ApplicationWindowFrontTest,
                         ::testing::Values(FrontCase{std::nullopt, false, true},
                                           FrontCase{true, true, true},
                                           FrontCase{false, false, false},
                                           FrontCase{false, true, false}));

}  // namespace
}  // namespace tirva
