/*
 * Tests the patient home screen end to end: rows are prepared in a devstack, the window is shown,
 * buttons and fields are operated, and the outcome is read from the visible items, the list model,
 * the name cache, the stored rows and the request counts. Preparation comes before showing the
 * window, because showing it starts the load. Stored identifiers are ciphertext, so a row is named
 * after its decryption, and the name then enters the cache. Replies and decryption arrive later,
 * which is why results are awaited with waitUntil or waitForRoute before being checked. Some tests
 * also capture the log to show that patient names stay out of it.
 */
#include "app/transfer/export_pickup_notifier.h"

#include "tests/patients/home_screen_fixture.h"

#include "tests/support/log_capture.h"

#include <QFile>
#include <QFont>
#include <QProcess>

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;
using HomeScreenTest = test::HomeScreenFixture;

// Tests search the captured log for parts of these names as literals ("Müller", "Meier", "MEIER").
// Change a name here and those searches must change too, or they pass without checking anything.
const QString kMueller = QStringLiteral("Müller, Jürgen 5.3.1980");
const QString kMeier = QStringLiteral("Meier, Anna 01.02.1970");

// A ciphertext of another account (the openssl fixture's): it cannot be read with this one's
// keys.
QString foreignCiphertext() {
  // The macro must expand to a string literal, since it is joined to the file name at compile
  // time. The open is checked with EXPECT because ASSERT cannot be used in a function that returns
  // a value.
  QFile file(QStringLiteral(TIRVA_PATIENTS_FIXTURES "/identity_vectors.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return parseJson(file.readAll())->at("vectors").at(0).value("ciphertext", QString());
}

// Uses the real current date, as the labels under test depend on whether a row is from today, from
// yesterday or older.
QDateTime today(int hour, int minute) {
  return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

// More patients than fit in the window and than the list decrypts in one go.
QStringList manyIdentifiers() {
  // The identifiers run from Patient0 to Patient449 without duplicates, so the cache can be
  // expected to hold as many entries as the list. The long-list tests expect the first one at the
  // top, as the newest, and the last one at the bottom.
  QStringList identifiers;
  for (int i = 0; i < 450; ++i)
    identifiers.append(QStringLiteral("Patient%1, Eva 1.2.1970").arg(i));
  return identifiers;
}

// Reads the model and not the drawn rows, so rows scrolled out of view are included.
QStringList listedNames(const PatientListModel& model) {
  QStringList names;
  for (int i = 0; i < model.count(); ++i) names.append(model.row(i)->name);
  return names;
}

// Counts requests, not rows: 0 shows that an addition was stopped before anything was sent. Seeded
// patients do not count, as tests that seed one still expect 0.
int patientInserts(test::HostedDevstack& devstack) {
  return devstack.countRequests("POST", QStringLiteral("/rest/v1/patients"));
}

TEST_F(HomeScreenTest, DecryptedNamesAreListedAndAnUnreadableRowIsOneWarningNeverAName) {
  seedUser("Dr. Weiß");
  // The third argument is the time of sending. This row has one and the row of 2025 has none,
  // which is what the two sentChip checks compare.
  seedPatient(encrypted(kMueller), today(8, 15),
              QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  // One minute before today's midnight is 23:59 yesterday, so the label reads "Gestern" at
  // whatever hour the test runs.
  seedPatient(foreignCiphertext(), today(0, 0).addSecs(-60));
  seedPatient(encrypted(kMeier), QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
  // Capturing starts before the window is shown, so the lines written while loading and decrypting
  // are covered as well.
  test::LogCapture log;
  showLoaded();

  // The unreadable row keeps its place by date between the two readable ones; a failed decryption
  // neither drops nor moves it.
  EXPECT_EQ(rowTexts(), QStringList({kMueller, "Fehler beim Entschlüsseln", kMeier}));
  QStringList labels;
  for (int i = 0; i < 3; ++i)
    labels.append(findVisual(item(QStringLiteral("patientRow:%1").arg(i)), "createdLabel")
                      ->property("text")
                      .toString());
  // Three forms by age: today gives the time (08:15), the day before gives the word, and anything
  // older gives the full date (05.03.2025).
  EXPECT_EQ(labels, QStringList({"Erstellt: 08:15", "Erstellt: Gestern", "Erstellt: 05.03.2025"}));
  EXPECT_TRUE(findVisual(item("patientRow:0"), "sentChip")->isVisible());
  EXPECT_FALSE(findVisual(item("patientRow:2"), "sentChip")->isVisible());

  // Only the two names reached the cache; the failure text is no name key.
  EXPECT_EQ(patients.cache().size(), 2);
  EXPECT_TRUE(patients.cache().lookup(kMeier).has_value());
  EXPECT_FALSE(patients.cache().lookup(PatientNameCrypto::kDecryptionFailed).has_value());
  EXPECT_TRUE(text("appBarTitle").startsWith("Hallo Dr. Weiß "));
  EXPECT_EQ(state()->createdPatients(), 1999);
  EXPECT_FALSE(state()->isStudyCentre());
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains("Müller") || line.contains("Meier") || line.contains(test::kApiKey))
        << line.toStdString();
  }
  test::saveScreenshot(window.get(), "home_patient_list");
}

// The home screen over the file export's pick-up tracking, whose exported file the test
// removes (it outlives the window, which the fixture closes first).
class HomePickupTest : public HomeScreenTest {
protected:
  bool fileThere = true;
  // Answers for any path with the current value of fileThere. The flag is read through this at
  // every call, so a test can remove the file between two polls.
  ExportPickupNotifier pickups{clock, preferences,
                               [this](QString) -> QCoro::Task<bool> { co_return fileThere; }};
};

// A sent patient's chip says once the practice system has taken the exported file; while it
// waits, and after the wait timed out, the patient shows as sent.
TEST_F(HomePickupTest, ASentPatientsChipFollowsThePickUpOfItsExport) {
  seedUser("Dr. Weiß");
  const QString id = seedPatient(encrypted(kMueller), today(8, 15),
                                 QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  // Restoring is run to its end and the notifier handed over before the window is shown, so the
  // first drawing of the chip already has its pick-up source.
  runTask(pickups.restored());
  patients.setPickups(pickups);
  showLoaded();
  // Looks the chip up again at every call, so no pointer to a row's item is kept while the list
  // may rebuild it.
  const auto chipText = [&] {
    return findVisual(item("patientRow:0"), "sentChipText")->property("text").toString();
  };
  EXPECT_EQ(chipText(), QStringLiteral("Gesendet"));

  pickups.track(QStringLiteral("C:/GDT/out/patient.gdt"), id);
  // One poll interval on the manual clock triggers a check without real waiting. The file is still
  // there, so the chip must not change yet; the next interval, with the file gone, brings the new
  // text.
  clock.advance(ExportPickupNotifier::kPollInterval);
  EXPECT_EQ(chipText(), QStringLiteral("Gesendet"));
  fileThere = false;
  clock.advance(ExportPickupNotifier::kPollInterval);
  EXPECT_TRUE(waitUntil([&] { return chipText() == QStringLiteral("Vom PVS übernommen"); }));
}

TEST_F(HomeScreenTest, AddingStoresOnlyOwnerAndCiphertextAndOpensThePatient) {
  seedUser("Demo");
  showLoaded();
  EXPECT_TRUE(item("emptyPrompt")->isVisible());
  EXPECT_EQ(text("emptyPrompt"),
            "Noch keine Patienten. Fügen Sie mit + einen neuen Patienten hinzu.");

  ASSERT_TRUE(clickToOpen("addPatientButton", "addPatientDialog"));
  EXPECT_TRUE(item("patientIdField")->hasActiveFocus());
  // Both buttons in the style's one case: the add button draws its own label, in white.
  const auto drawnCase = [](QQuickItem* button) {
    const QString text = button->property("text").toString();
    for (QQuickItem* child : button->findChildren<QQuickItem*>()) {
      // The class is matched by name because QQuickText belongs to Qt's private API; its font is
      // therefore read as a property too.
      if (child->inherits("QQuickText") && child->property("text").toString() == text)
        return child->property("font").value<QFont>().capitalization();
    }
    ADD_FAILURE() << "no label " << text.toStdString();
    return QFont::MixedCase;
  };
  EXPECT_EQ(drawnCase(item("addSubmit")), drawnCase(item("addCancel")));
  test::saveScreenshot(window.get(), "home_add_dialog");
  // The spaces around the identifier must not make it a different patient: the cache lookup
  // further down uses plain kMeier and has to find the new id.
  type("patientIdField", "  " + kMeier + " ");
  QMetaObject::invokeMethod(item("patientIdField"), "accepted");
  QMetaObject::invokeMethod(item("patientIdField"), "accepted");  // Enter twice: one addition
  ASSERT_TRUE(waitForRoute("/conversation"));
  EXPECT_EQ(patientInserts(devstack), 1);

  const Json rows = storedPatients();
  ASSERT_EQ(rows.size(), 1u);
  const Json& row = rows.at(0);
  // The table's id is a JSON number, while the route and the cache carry ids as strings, so it is
  // converted before comparing.
  const QString id = QString::number(row.at("id").get<qint64>());
  const QVariantMap arguments = navigator.current()->arguments.toMap();
  EXPECT_EQ(arguments.value("patientId").toString(), id);
  // The route is given the stored ciphertext, not the readable name that was typed.
  EXPECT_EQ(arguments.value("patientName").toString(), row.value("patientnumber", QString()));
  EXPECT_FALSE(arguments.value("fromHotkey").toBool());
  EXPECT_EQ(patients.cache().lookup(kMeier), id);

  // Every column but owner and identifier has the table's default.
  const Json reference = devstack.control(
      "POST", "/rows",
      Json{{"table", "patients"}, {"rows", Json::array({{{"user_id", account.id}}})}});
  for (const auto& [column, value] : row.items()) {
    // These columns differ between two rows by nature: the id and the times belong to the single
    // row, and the reference has no identifier.
    if (column == "id" || column == "patientnumber" || column == "created_at" ||
        column == "updated_at")
      continue;
    EXPECT_EQ(value, reference.at(0).at(column)) << column;
  }
  EXPECT_FALSE(popupOpen("addPatientDialog"));
}

TEST_F(HomeScreenTest, TheSamePatientIsRefusedAndCanBeAddedAgainOnceDeleted) {
  seedUser("Demo");
  seedPatient(encrypted(kMeier), today(7, 30));
  showLoaded();
  test::LogCapture log;

  // Compared in the cache's normalised form: spaces and case do not make another patient.
  ASSERT_TRUE(clickToOpen("addPatientButton", "addPatientDialog"));
  type("patientIdField", "MEIER,anna   01.02.1970");
  click("addSubmit");
  ASSERT_TRUE(waitUntil([&] { return !messageText().isEmpty(); }));
  EXPECT_EQ(messageText(),
            "Fehler beim Hinzufügen: Patient \"MEIER,anna   01.02.1970\" already "
            "exists. Please use the existing patient.");
  EXPECT_FALSE(popupOpen("addPatientDialog"));
  EXPECT_EQ(patientInserts(devstack), 0);
  // The message on screen repeats the identifier as typed, whereas the log has the same message
  // with it redacted. The next check looks for the typed spelling, the one at the end of the test
  // for the stored spelling.
  EXPECT_TRUE(log.contains("Error adding patient: Patient \"[redacted]\" already exists."));
  EXPECT_FALSE(log.contains("MEIER"));

  // Delete from the row's menu, confirmed.
  const QString oldId = state()->patients()->row(0)->patientId.value();
  click("patient-menu-" + oldId);
  ASSERT_TRUE(clickToOpen("deleteAction", "deleteDialog"));
  EXPECT_TRUE(text("confirmMessage").contains("\"" + kMeier + "\""));
  test::saveScreenshot(window.get(), "home_delete_confirmation");
  click("confirmAccept");
  ASSERT_TRUE(waitUntil([&] { return messageText() == "Patient gelöscht"; }));
  // The message alone does not show that the list has caught up, so the test also waits for an
  // empty model with no names outstanding.
  ASSERT_TRUE(waitUntil([&] { return namesSettled() && state()->patients()->count() == 0; }));
  EXPECT_TRUE(storedPatients().empty());

  // At once the same identifier makes a new patient.
  ASSERT_TRUE(clickToOpen("addPatientButton", "addPatientDialog"));
  type("patientIdField", kMeier);
  click("addSubmit");
  ASSERT_TRUE(waitForRoute("/conversation"));
  const Json rows = storedPatients();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(QString::number(rows.at(0).at("id").get<qint64>()), oldId);
  EXPECT_FALSE(log.contains("Meier"));
}

TEST_F(HomeScreenTest, AnEmptyIdentifierIsRefusedAndTheMessageGoesWhenCorrected) {
  seedUser("Demo");
  showLoaded();
  ASSERT_TRUE(clickToOpen("addPatientButton", "addPatientDialog"));
  // Blanks alone count as empty. With "   M" there is one real character, and the error goes at
  // once without another submit.
  type("patientIdField", "   ");
  QMetaObject::invokeMethod(item("patientIdField"), "accepted");
  EXPECT_EQ(text("patientIdError"), "Bitte geben Sie eine Patienten-ID ein");
  EXPECT_TRUE(popupOpen("addPatientDialog"));
  type("patientIdField", "   M");
  EXPECT_FALSE(item("patientIdError")->isVisible());
  QMetaObject::invokeMethod(popup("addPatientDialog"), "close");
  ASSERT_TRUE(waitUntil([&] { return !popupOpen("addPatientDialog"); }));
  EXPECT_EQ(patientInserts(devstack), 0);
}

TEST_F(HomeScreenTest, WithoutAnApiKeyNoPatientIsStored) {
  // The second argument is the user's API key, left empty here. Encrypting the identifier then
  // fails, and the insert is not sent.
  seedUser("Demo", QString());
  showLoaded();
  ASSERT_TRUE(clickToOpen("addPatientButton", "addPatientDialog"));
  type("patientIdField", kMeier);
  click("addSubmit");
  ASSERT_TRUE(waitUntil([&] { return !messageText().isEmpty(); }));
  EXPECT_EQ(messageText(), "Fehler beim Hinzufügen: Failed to encrypt patient identifier.");
  EXPECT_EQ(patientInserts(devstack), 0);
  EXPECT_EQ(navigator.currentRouteName(), "/home");
}

TEST_F(HomeScreenTest, WithoutThePasswordHashNamesNeedASignInAndNothingIsAdded) {
  seedUser("Demo");
  seedPatient(encrypted(kMeier), today(7, 30));
  // Removed after seeding and before showing, so the load finds a patient but no password hash.
  // The row then asks for a sign-in instead of reporting a decryption error, which is a different
  // text.
  runTask(account.store.remove(AuthService::kUserPasswordKey));
  showLoaded();
  EXPECT_EQ(rowTexts(), QStringList({"Anmeldung erforderlich"}));
  EXPECT_EQ(patients.cache().size(), 0);
  ASSERT_TRUE(clickToOpen("addPatientButton", "addPatientDialog"));
  type("patientIdField", "Neu, Patient 1.1.2000");
  click("addSubmit");
  ASSERT_TRUE(waitUntil([&] { return !messageText().isEmpty(); }));
  EXPECT_EQ(messageText(),
            "Fehler beim Hinzufügen: Authentication error: Password not found. "
            "Please log out and log in again.");
  EXPECT_EQ(patientInserts(devstack), 0);
}

TEST_F(HomeScreenTest, CancellingTheDeletionKeepsThePatient) {
  seedUser("Demo");
  const QString id = seedPatient(encrypted(kMeier), today(7, 30));
  showLoaded();
  click("patient-menu-" + id);
  ASSERT_TRUE(clickToOpen("deleteAction", "deleteDialog"));
  click("confirmCancel");
  ASSERT_TRUE(waitUntil([&] { return !popupOpen("deleteDialog"); }));
  EXPECT_EQ(storedPatients().size(), 1u);
  // The row still being there would not rule out a failed attempt; zero DELETE requests show that
  // cancelling sent nothing.
  EXPECT_EQ(devstack.countRequests("DELETE", QStringLiteral("/rest/v1/patients")), 0);
  EXPECT_EQ(patients.cache().lookup(kMeier), id);
}

TEST_F(HomeScreenTest, AFailedDeletionKeepsThePatientAndCanBeTriedAgain) {
  seedUser("Demo");
  const QString id = seedPatient(encrypted(kMeier), today(7, 30));
  showLoaded();
  // The last argument limits the fault to one request, so the second attempt below gets through.
  devstack.failRequests("DELETE", "/rest/v1/patients", 503, Json::object(), 1);
  click("patient-menu-" + id);
  ASSERT_TRUE(clickToOpen("deleteAction", "deleteDialog"));
  click("confirmAccept");
  ASSERT_TRUE(waitUntil([&] { return !messageText().isEmpty(); }));
  EXPECT_TRUE(messageText().startsWith("Fehler beim Löschen: ")) << messageText().toStdString();
  EXPECT_EQ(storedPatients().size(), 1u);
  // The cache entry must survive a failed deletion, because the patient still exists and a
  // duplicate must still be recognised.
  EXPECT_EQ(patients.cache().lookup(kMeier), id);

  click("patient-menu-" + id);
  ASSERT_TRUE(clickToOpen("deleteAction", "deleteDialog"));
  click("confirmAccept");
  ASSERT_TRUE(waitUntil([&] { return storedPatients().empty(); }));
}

TEST_F(HomeScreenTest, OpeningARowShowsThePatientAndTheListReloadsOnReturn) {
  seedUser("Demo");
  const QString id = seedPatient(encrypted(kMeier), today(7, 30));
  showLoaded();
  // The download of the list's columns: the range of ids asked first is no reload.
  const auto listDownloads = [this] {
    return devstack.countRequests("GET", QStringLiteral("/rest/v1/patients"),
                                  QStringLiteral("select"),
                                  QStringLiteral("id,patientnumber,created_at,last_sent_at"));
  };
  const int loads = listDownloads();
  // Fixes the starting point at one download, so the increase awaited at the end can be put down
  // to the return from the conversation.
  ASSERT_EQ(loads, 1);
  click("patientRow:0");
  ASSERT_TRUE(waitForRoute("/conversation"));
  EXPECT_EQ(navigator.current()->arguments.toMap().value("patientId").toString(), id);
  navigator.pop();
  ASSERT_TRUE(waitForRoute("/home"));
  ASSERT_TRUE(waitUntil([&] { return listDownloads() == loads + 1; }));
}

TEST_F(HomeScreenTest, AFailedLoadShowsTheErrorCardAndARefreshKeepsTheRowsVisible) {
  seedUser("Demo");
  seedPatient(encrypted(kMeier), today(7, 30));
  // Set before the window is shown, so it hits the first load. It applies once, which lets the
  // retry succeed.
  devstack.failRequests("GET", "/rest/v1/patients", 503, Json::object(), 1);
  show();
  ASSERT_TRUE(waitUntil([&] { return item("loadErrorView")->isVisible(); }));
  EXPECT_TRUE(text("loadErrorMessage")
                  .startsWith("Fehler beim Laden der Patienten: Failed to load patients: "));
  EXPECT_FALSE(item("addPatientButton")->isVisible());
  test::saveScreenshot(window.get(), "home_load_error");

  click("retryButton");
  ASSERT_TRUE(waitUntil([&] { return namesSettled() && item("patientList")->isVisible(); }));
  EXPECT_EQ(rowTexts(), QStringList({kMeier}));

  // A slow reload leaves the rows in place under the thin progress bar.
  devstack.control(
      "POST", "/faults",
      Json{{"method", "GET"}, {"path", "/rest/v1/patients"}, {"latency_ms", 1500}, {"times", 1}});
  // The checks below follow the click without waiting: the progress bar must appear at once, and
  // the delay of 1500 ms keeps the reload running meanwhile. The final wait lets it finish before
  // the test ends.
  click("refreshButton");
  EXPECT_TRUE(item("reloadBar")->isVisible());
  EXPECT_TRUE(item("patientList")->isVisible());
  EXPECT_FALSE(item("loadingView")->isVisible());
  ASSERT_TRUE(waitUntil([&] { return !state()->loading(); }));
}

// The user name is Json so that null and an empty string can be seeded as different values. The
// greeting name is expected raw, the title with its markup characters escaped.
struct GreetingCase {
  Json username;
  QString greetingName;
  QString title;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GreetingCase; without it, a failure would print the raw bytes.
void PrintTo(const GreetingCase& greeting, std::ostream* out) {
  *out << greeting.title.toStdString();
}

std::string greetingCaseName(const ::testing::TestParamInfo<GreetingCase>& info) {
  // Indexed by the position of the case in the instantiation below, so both lists must keep the
  // same order and length. GoogleTest accepts letters, digits and underscores here, and no name
  // twice.
  static const char* const names[] = {"name", "null", "empty", "markup"};
  return names[info.index];
}

class GreetingTest : public test::HomeScreenFixture,
                     public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(GreetingTest, TheGreetingFollowsTheUsersRow) {
  seedUser(GetParam().username);
  showLoaded();
  ASSERT_TRUE(waitUntil([&] { return state()->greetingName() == GetParam().greetingName; }));
  // The title is rich text, so a name must be escaped before it goes in: "<b>Ärztin</b>" has to
  // show as typed and not turn bold. For an empty name, "Hallo" is followed by a single space and
  // then the font tag.
  EXPECT_TRUE(text("appBarTitle").startsWith(GetParam().title + " <font face="))
      << text("appBarTitle").toStdString();
  EXPECT_TRUE(text("appBarTitle").endsWith(QStringLiteral("\ue766</font>")));
}

INSTANTIATE_TEST_SUITE_P(Usernames, GreetingTest,
                         ::testing::Values(GreetingCase{"Dr. Weiß", "Dr. Weiß", "Hallo Dr. Weiß"},
                                           GreetingCase{nullptr, "User", "Hallo User"},
                                           GreetingCase{"", "", "Hallo"},
                                           GreetingCase{"<b>Ärztin</b>", "<b>Ärztin</b>",
                                                        "Hallo &lt;b&gt;Ärztin&lt;/b&gt;"}),
                         greetingCaseName);

TEST_F(HomeScreenTest, AMissingUserRowGreetsWithoutANameAndSaysWhy) {
  // Every account gets its row when it is created; this one's is gone since.
  devstack.removeRows(QStringLiteral("users"), QStringLiteral("user_id"), account.id);
  show();
  ASSERT_TRUE(waitUntil([&] { return !messageText().isEmpty(); }));
  EXPECT_EQ(state()->greetingName(), QString());
  EXPECT_TRUE(text("appBarTitle").startsWith("Hallo "));
  // A row whose name is null greets with "User"; a missing row must not fall back to that and
  // leaves the name out.
  EXPECT_FALSE(text("appBarTitle").contains("User"));
}

TEST_F(HomeScreenTest, LogoutAsksFirstThenClearsThePatientDataAndShowsTheLogin) {
  seedUser("Demo");
  seedPatient(encrypted(kMeier), today(7, 30));
  showLoaded();
  // Makes sure there is something to clear, so that the empty cache after the logout means
  // something.
  ASSERT_EQ(patients.cache().size(), 1);

  ASSERT_TRUE(clickToOpen("logoutButton", "logoutDialog"));
  click("confirmCancel");
  ASSERT_TRUE(waitUntil([&] { return !popupOpen("logoutDialog"); }));
  EXPECT_EQ(navigator.currentRouteName(), "/home");

  ASSERT_TRUE(clickToOpen("logoutButton", "logoutDialog"));
  click("confirmAccept");
  ASSERT_TRUE(waitForRoute("/login"));
  // The login is the sole route left, so there is no way back to the patient list.
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(patients.cache().size(), 0);
  EXPECT_EQ(runTask(account.store.read(AuthService::kUserPasswordKey)), std::nullopt);
  EXPECT_EQ(runTask(account.store.read(AuthService::kUserApiKeyKey)), std::nullopt);
  EXPECT_FALSE(account.client.auth().currentUser().has_value());
}

TEST_F(HomeScreenTest, ANameDecryptedAcrossASignOutIsNotCached) {
  seedUser("Demo");
  showLoaded();
  // Encrypted before the key is cleared, so that this step cannot bring a derived key back.
  const QString ciphertext = encrypted(kMeier);
  patients.crypto().clearLocalData();  // the next decryption derives the key in a worker
  // A QCoro task starts running when it is called, not when it is awaited. It is therefore already
  // under way, waiting for the key, when the next line clears the cache.
  auto decryption = state()->decryptPatientName(ciphertext, QStringLiteral("5"));
  patients.cache().clearLocalData();
  // The caller still gets the name; what must not happen is its late entry into the cleared cache.
  EXPECT_EQ(runTask(std::move(decryption)).identifier, kMeier);
  EXPECT_EQ(patients.cache().size(), 0);
}

// Every name of a long list is decrypted, in the list's order (newest first, not the order of
// storing), and an identifier added while that runs is compared with all of them, the oldest
// patient's too.
TEST_F(HomeScreenTest, EveryPatientOfALongListIsNamedNewestFirstAndKnownToTheDuplicateCheck) {
  seedUser("Demo");
  const QStringList identifiers = manyIdentifiers();
  seedPatientsHourly(identifiers);
  show();
  ASSERT_TRUE(waitUntil([&] { return !state()->loading(); }));
  ASSERT_TRUE(clickToOpen("addPatientButton", "addPatientDialog"));
  // The last identifier belongs to the oldest patient, the end of the decryption order, so its
  // name is the least likely to be known yet. The check has to wait for it and not let the
  // duplicate through.
  type("patientIdField", identifiers.last());
  click("addSubmit");
  ASSERT_TRUE(waitUntil([&] { return !messageText().isEmpty(); }));
  EXPECT_TRUE(messageText().contains("already exists")) << messageText().toStdString();
  EXPECT_EQ(patientInserts(devstack), 0);

  ASSERT_TRUE(waitUntil([&] { return namesSettled(); }));
  EXPECT_EQ(listedNames(*state()->patients()), identifiers);
  EXPECT_EQ(patients.cache().size(), identifiers.size());
  QQuickItem* top = item("patientRow:0");
  EXPECT_EQ(findVisual(top, "patientName")->property("text").toString(), identifiers.first());
  EXPECT_TRUE(
      findVisual(top, "createdLabel")->property("text").toString().startsWith("Erstellt: "));
}

// A row scrolled into view while the names are still to decrypt goes before the rows above it
// that are out of view, also while the key is still being derived.
TEST_F(HomeScreenTest, ARowScrolledIntoViewIsNamedBeforeTheRowsAboveItOutOfView) {
  seedUser("Demo");
  const QStringList identifiers = manyIdentifiers();
  seedPatientsHourly(identifiers);
  showLoaded();
  patients.crypto().clearLocalData();
  PatientListModel& model = *state()->patients();
  const int last = model.count() - 1;
  bool lastInView = false;
  QList<int> namedRows;
  // Scrolls within the reset itself, before the names of the reloaded rows come in. Finding the
  // last row's item confirms that it really is in view; otherwise the order checked below would
  // prove nothing.
  const QMetaObject::Connection scrolled =
      QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
        QMetaObject::invokeMethod(item("patientList"), "positionViewAtEnd");
        lastInView = findVisual(item("patientList"), QStringLiteral("patientRow:%1").arg(last));
      });
  // Notes the order in which rows get their names, taking the first row of each signal. A signal
  // spanning several rows would leave the list short, which the size check below would show.
  const QMetaObject::Connection named = QObject::connect(
      &model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex&) {
        if (model.row(from.row())->nameState == PatientListModel::NameState::named)
          namedRows.append(from.row());
      });
  state()->reloadPatients();
  ASSERT_TRUE(waitUntil([&] { return namesSettled(); }));
  // Both handlers refer to local variables, while the model outlives this function, so they are
  // disconnected before those variables go.
  QObject::disconnect(scrolled);
  QObject::disconnect(named);
  ASSERT_TRUE(lastInView);
  ASSERT_EQ(namedRows.size(), identifiers.size());
  // With 450 rows, last is 449 and this is row 224, in the middle and out of view from either end.
  const int outOfView = last / 2;
  // indexOf gives -1 for a row that was not recorded, which would also count as smaller, so the
  // size checked above is needed for this comparison.
  EXPECT_LT(namedRows.indexOf(last), namedRows.indexOf(outOfView));
  EXPECT_LT(namedRows.indexOf(last - 1), namedRows.indexOf(outOfView));
  EXPECT_EQ(listedNames(model), identifiers);
}

// The sign-out's clean-up while the names are being decrypted: the names still to come need
// a sign-in, and none of them is kept; the missing key is logged once a batch, not once a name.
TEST_F(HomeScreenTest, ASignOutWhileNamesAreDecryptedKeepsNoneOfThem) {
  test::LogCapture logs;
  seedUser("Demo");
  const QStringList identifiers = manyIdentifiers();
  seedPatientsHourly(identifiers);
  show();
  ASSERT_TRUE(waitUntil([&] { return !state()->loading(); }));
  PatientListModel& model = *state()->patients();
  bool signedOut = false;
  const QMetaObject::Connection named =
      QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] {
        // Signs out at the first changed row, in the middle of the decryption. The flag is set
        // before runTask starts, so a further change arriving during the clean-up does not start a
        // second one.
        if (!std::exchange(signedOut, true)) runTask(auth.clearLocalData());
      });
  ASSERT_TRUE(waitUntil([&] { return namesSettled(); }));
  QObject::disconnect(named);
  ASSERT_TRUE(signedOut);
  // The oldest row is the last in line for decryption, so it is the one to expect unnamed when the
  // sign-out comes.
  const PatientListModel::Row& oldest = *model.row(model.count() - 1);
  EXPECT_EQ(oldest.nameState, PatientListModel::NameState::failed);
  EXPECT_EQ(oldest.failureKey, "patients.authRequired");
  EXPECT_EQ(patients.cache().size(), 0);
  int needSignIn = 0;
  for (int i = 0; i < model.count(); ++i)
    needSignIn += model.row(i)->failureKey == QStringLiteral("patients.authRequired");
  const auto missingKeyLines =
      std::count_if(logs.lines().begin(), logs.lines().end(), [](const QString& line) {
        return line.contains(QStringLiteral("Could not retrieve hashed password"));
      });
  EXPECT_GE(missingKeyLines, 1);
  // Requires more than 20 affected rows per log line. With 440 rows needing a sign-in, 21 lines
  // pass (420 < 440) and 22 fail; one line per name would be far over.
  EXPECT_LT(missingKeyLines * 20, needSignIn);
}

}  // namespace
}  // namespace tirva
