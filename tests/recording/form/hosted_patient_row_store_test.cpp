/*
 * Drives the patient form service and its row store against a local devstack over real requests,
 * while the save delay and the time limits run on a manual clock. A test edits the form, advances
 * the clock to trigger the save, then waits for the request to show up in the devstack's log or
 * for the success line in the captured logs. Results are checked in the stored row, read through
 * the devstack's control interface instead of the user's client. Together the tests cover joined
 * saves, write order, access between users, and failed or late writes.
 */
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/hosted_patient_row_store.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

// Measured on the test's clock, so it does not run out while a test merely waits for an answer
// without advancing that clock.
constexpr auto kLimit = 5s;
const QString kTable = QStringLiteral("patients");
const QString kSaved = QStringLiteral("[PATIENT_SAVE] SUCCESS: Patient data saved successfully");

// The id filter of an update of the row, as the request log records it.
QString idFilter(const QString& id) {
  return QStringLiteral("eq.") + id;
}

// The form service of a signed-in user over the devstack's "patients" table.
class HostedPatientRowStoreTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running. The members, the signed-in account
  // among them, are already constructed by then.
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // A new row of the user, as the consultation screen creates it; answers its id as text.
  static QString addPatient(test::HostedAccount& owner) {
    const Json row = runTask(owner.client.from(kTable)
                                 .insert(Json{{"patientnumber", "v1:c2FsdA:Y2lwaGVy"}})
                                 .select(QStringLiteral("id"))
                                 .single(kLimit));
    return QString::number(row.at("id").get<qint64>());
  }

  // The row as stored, read past the policies.
  Json storedRow(const QString& id) {
    for (const Json& row : devstack.control("GET", QStringLiteral("/rows?table=patients"))) {
      if (QString::number(row.at("id").get<qint64>()) == id) return row;
    }
    // A missing row comes back as JSON null, on which at() throws, so a test that reads a column
    // of it fails.
    return nullptr;
  }

  // The id filter of every update of "patients" so far, in arrival order ("eq.<id>").
  QStringList updatedIds() {
    QStringList ids;
    for (const Json& entry : devstack.control("GET", QStringLiteral("/requests"))) {
      // Inserts and reads of the same table are logged as well; only PATCH requests to its path
      // count as updates.
      if (entry.value("method", QString()) == QLatin1String("PATCH") &&
          entry.value("path", QString()) == QLatin1String("/rest/v1/patients"))
        ids.append(entry["query"].value("id", QString()));
    }
    return ids;
  }

  // The next update of "patients" is answered only after `latency` (it runs on arrival).
  void slowNextUpdate(std::chrono::milliseconds latency) {
    // The fault applies once, so a second update in the same test is answered without the extra
    // latency.
    devstack.control("POST", QStringLiteral("/faults"),
                     Json{{"method", "PATCH"},
                          {"path", "/rest/v1/patients"},
                          {"latency_ms", latency.count()},
                          {"times", 1}});
  }

  void type(const char* key, const char* value) {
    service.updateField(QString::fromUtf8(key), QString::fromUtf8(value),
                        FieldUpdateSource::doctorTyping);
  }

  // The order of these members matters: each is built from ones declared above it, from the
  // devstack and clock through the account to the store and the service. Destruction runs in
  // reverse, so the service goes before the store and notifiers it was given.
  test::LogCapture logs;
  test::HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  test::HostedAccount alice{devstack, clock, QStringLiteral("alice@praxis.example")};
  HostedPatientRowStore store{alice.client};
  FieldProtectionNotifier protection;
  IcdProvenanceNotifier icdProvenance;
  VoiceModeNotifier voiceMode{clock};
  PatientFormService service{clock, store, {protection, icdProvenance, voiceMode}};
};

TEST_F(HostedPatientRowStoreTest, ChangesWithinTheDelayWriteOneUpdateWithTheJoinedTranscript) {
  const QString id = addPatient(alice);
  service.setPatientId(id);
  type("opIndikation", "Gonarthrose rechts");
  clock.advance(1000ms);
  service.updateField(QStringLiteral("transcript"), QStringLiteral("Knie schmerzt"),
                      FieldUpdateSource::system);
  clock.advance(1000ms);
  service.updateField(QStringLiteral("temporaryTranscript"), QStringLiteral("seit Mai"),
                      FieldUpdateSource::system);
  // Each change restarts the two-second delay. The changes fall at 0, 1000 and 2000 ms, so nothing
  // may be sent at 3999 ms and the one save starts at 4000 ms.
  clock.advance(1999ms);
  EXPECT_TRUE(updatedIds().isEmpty());
  clock.advance(1ms);
  ASSERT_TRUE(waitUntil([&] { return logs.contains(kSaved); }));

  EXPECT_EQ(updatedIds(), QStringList{idFilter(id)});
  const std::optional<Json> row = runTask(store.loadRow(id, kLimit));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->at("op_indikation"), "Gonarthrose rechts");
  // The temporary transcript has no column of its own here: it is appended to the transcript after
  // a line break.
  EXPECT_EQ(row->at("transcript"), "Knie schmerzt\nseit Mai");
  EXPECT_EQ(row->at("custom_fields"), Json::object());
  EXPECT_FALSE(row->contains("patientnumber"));  // the form reads only its own columns
  // The save must leave a column outside the form as it was.
  EXPECT_EQ(storedRow(id).at("patientnumber"), "v1:c2FsdA:Y2lwaGVy");
}

TEST_F(HostedPatientRowStoreTest, FormWithoutIdOrWithoutContentSendsNothing) {
  type("history", "Schmerzen seit drei Tagen");  // no patient bound yet
  clock.advance(2s);
  service.setPatientId(addPatient(alice));
  // A temporary transcript alone does not count as content, so neither the delay nor the explicit
  // save below sends anything. The history typed before the binding must not reach this patient
  // either, or it would be saved here.
  service.updateField(QStringLiteral("temporaryTranscript"), QStringLiteral("noch offen"),
                      FieldUpdateSource::system);
  clock.advance(2s);
  runTask(service.save());
  EXPECT_TRUE(updatedIds().isEmpty());
}

TEST_F(HostedPatientRowStoreTest, PatientSwitchWritesThePreviousPatientsRowFirst) {
  const QString first = addPatient(alice);
  const QString second = addPatient(alice);
  service.setPatientId(first);
  type("history", "Husten seit einer Woche");
  clock.advance(500ms);  // the save is still pending

  service.setPatientId(second);
  // The switch takes effect at once: the new id and an empty form are visible before the old
  // patient's write has been answered.
  EXPECT_EQ(service.patientId(), second);
  EXPECT_TRUE(service.form().history.isEmpty());
  type("findings", "Lunge frei");
  // Lets the delay of the second patient's change run out; the wait below then covers both
  // requests.
  clock.advance(2s);
  ASSERT_TRUE(waitUntil([&] { return updatedIds().size() == 2; }));

  EXPECT_EQ(updatedIds(), (QStringList{idFilter(first), idFilter(second)}));
  EXPECT_EQ(storedRow(first).at("history"), "Husten seit einer Woche");
  // Neither row may hold the other's text, which would happen if the pending save read the form
  // after the switch.
  EXPECT_EQ(storedRow(first).at("findings"), "");
  EXPECT_EQ(storedRow(second).at("findings"), "Lunge frei");
  EXPECT_EQ(storedRow(second).at("history"), "");
}

TEST_F(HostedPatientRowStoreTest, RacingSavesLeaveTheNewerContentInTheRow) {
  const QString id = addPatient(alice);
  slowNextUpdate(1500ms);
  service.setPatientId(id);
  type("diagnosis", "Verdacht auf Meniskusriss");
  clock.advance(2s);
  // Makes sure the slowed write has arrived and is still unanswered before the newer text is
  // typed.
  ASSERT_TRUE(waitUntil([&] { return updatedIds().size() == 1; }));

  type("diagnosis", "Meniskusriss medial");
  // The task starts running on the call, before it is awaited. The clock is not advanced again, so
  // the second update comes from this call and not from the delay.
  QCoro::Task<> newer = service.save();
  // The newer write waits for the answer of the slowed one instead of overtaking it.
  EXPECT_FALSE(waitUntil([&] { return updatedIds().size() > 1; }, 300ms));
  runTask(std::move(newer));

  EXPECT_EQ(updatedIds().size(), 2);
  EXPECT_EQ(storedRow(id).at("diagnosis"), "Meniskusriss medial");
  EXPECT_FALSE(service.saveFailed());
}

TEST_F(HostedPatientRowStoreTest, AnotherUserCannotReachAPatientRowById) {
  const QString id = addPatient(alice);
  runTask(store.updateRow(id, Json{{"history", "Asthma bronchiale"}}, kLimit));
  // Keeps the whole row, so the comparison at the end also notices a changed owner or any other
  // column.
  const Json before = storedRow(id);
  ASSERT_EQ(before.at("history"), "Asthma bronchiale");

  test::HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  HostedPatientRowStore bobsStore{bob.client};
  // A row of another user reads as absent: the load gives no value and does not throw.
  EXPECT_FALSE(runTask(bobsStore.loadRow(id, kLimit)));
  // The first attempt changes content, the second tries to make bob the owner of the row.
  const std::vector<Json> attempts{Json{{"history", "überschrieben"}},
                                   Json{{"user_id", bob.id.toStdString()}}};
  for (const Json& fields : attempts) {
    try {
      runTask(bobsStore.updateRow(id, fields, kLimit));
      ADD_FAILURE() << "an update of another user's row reported success: " << fields.dump();
    } catch (const DatabaseError& error) {
      // An update that reaches no row must throw instead of passing silently. The code is the same
      // one the in-memory store uses for a missing row.
      EXPECT_EQ(error.code(), QStringLiteral("PGRST116")) << fields.dump();
    }
  }
  EXPECT_EQ(storedRow(id), before);
}

TEST_F(HostedPatientRowStoreTest, SaveToARowThatMatchesNothingIsReportedAsFailed) {
  service.setPatientId(QStringLiteral("999999"));
  type("therapy", "Ibuprofen 600");
  // Saves directly, without waiting for the delay. The failure ends up in the service's state and
  // message, and the task itself does not throw.
  runTask(service.save());
  EXPECT_TRUE(service.saveFailed());
  EXPECT_TRUE(service.errorMessage().startsWith(QStringLiteral("Fehler beim Speichern: ")));
  EXPECT_FALSE(logs.contains(kSaved));
}

TEST_F(HostedPatientRowStoreTest, AWriteThatOutlivesItsLimitTimesOut) {
  const QString id = addPatient(alice);
  slowNextUpdate(5000ms);
  QCoro::Task<> write = store.updateRow(id, Json{{"history", "x"}}, 1s);
  // Waits until the request has arrived, so the limit runs out on a write under way and not on one
  // still to be sent.
  ASSERT_TRUE(waitUntil([&] { return updatedIds().size() == 1; }));
  // Reaches the 1s limit on the test's clock while the devstack still holds back its answer for
  // 5000 ms.
  clock.advance(1s);
  EXPECT_THROW(runTask(std::move(write)), TimeoutError);
}

}  // namespace
}  // namespace tirva
