/*
 * Takes configuration proposals through listing, showing, applying and dismissing. Rows are seeded
 * in the devstack, listed through services.sync and handed to a ConfigProposalDialogState, which
 * writes the settings to a recording store and then resolves the row with a remote procedure call.
 * The tests compare both ends: the keys written, in order, and the status of the stored row.
 * Settings applied here land in recording and not in the fixture's preferences, so they have to be
 * loaded from there.
 */
#include "app/backup/config_proposal_dialog_state.h"
#include "app/backup/config_types.h"
#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"

#include "tests/backup/backup_fixture.h"
#include "tests/backup/recording_preferences.h"

#include <stdexcept>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// The raw string leaves the backslashes to the JSON parser, which halves them: the export folder
// becomes \\server\gdt\out.
const Json kProposedFileTransfer = Json::parse(
    R"({"version":"2.0","fileTransferConfig":{"importFolder":"C:/Praxis/in","exportFolder":"\\\\server\\gdt\\out","format":"gdt"}})");

class ProposalTest : public test::BackupFixture {
protected:
  // The device id is a Json so that nullptr can address every device and a string a single one.
  // Tests for another type or status overwrite the fields of the returned row before seeding it.
  Json proposalRow(const QString& userId, const Json& deviceId, const char* createdAt,
                   const Json& document = kProposedFileTransfer) {
    return Json{
        {"user_id", userId},       {"device_id", deviceId},     {"config_type", "file_transfer"},
        {"config_json", document}, {"note", "Neue GDT-Ordner"}, {"automation_mode", "gdt"},
        {"status", "pending"},     {"created_at", createdAt}};
  }
  QString seedProposal(const Json& row) {
    return seed(QStringLiteral("automation_config_proposals"), Json::array({row}))
        .at(0)
        .at("id")
        .get<QString>();
  }
  // Reads the stored rows anew on each call, so it shows what really changed behind the client. An
  // unknown id gives a JSON null, on which the callers' at("status") throws instead of passing
  // unnoticed.
  Json proposalState(const QString& id) {
    for (const Json& row : rows(QStringLiteral("automation_config_proposals"))) {
      if (row.at("id").get<QString>() == id) return row;
    }
    return nullptr;
  }
  int procedureCalls() {
    return devstack.countRequests("POST", QStringLiteral("/rest/v1/rpc/resolve_config_proposal"));
  }
  ConfigProposal listedProposal() {
    const std::vector<ConfigProposal> listed = runTask(services.sync.listProposals("machine-a"));
    // ASSERT_EQ needs a function returning void, so the count is only expected here; at(0) then
    // throws on an empty list instead of reading past it.
    EXPECT_EQ(listed.size(), 1u);
    return listed.at(0);
  }

  // The order of these members matters: the restore service and the exporter are built on
  // recording, and dialogServices on both of them. The empty callback means that no backup is
  // scheduled after a restore.
  test::RecordingPreferences recording;
  ConfigRestoreService recordingRestore{recording, setup, [](const QString&) {}};
  ConfigExporter recordingExporter{clock, recording, setup};
  ProposalDialogServices dialogServices{recordingRestore, services.sync, services.identity,
                                        recordingExporter};
};

TEST_F(ProposalTest, ListsThisDevicesAndEveryDevicesPendingProposalsOldestFirst) {
  test::HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  // Of the six rows two may remain. The applied one, the one for machine-b and Bob's are dated 1
  // January, before both expected rows, so a filter that let one through would also change the
  // first entry.
  Json applied = proposalRow(alice.id, nullptr, "2026-01-01T08:00:00+00:00");
  applied["status"] = "applied";
  // This row passes the filters for user, device and status, but its document is an array. It must
  // be skipped with a log line and not spoil the rest of the list.
  Json malformed = proposalRow(alice.id, nullptr, "2026-01-04T08:00:00+00:00", Json::array());
  seed(QStringLiteral("automation_config_proposals"),
       Json::array({proposalRow(alice.id, nullptr, "2026-01-03T08:00:00+00:00"),
                    proposalRow(alice.id, "machine-a", "2026-01-02T08:00:00+00:00"),
                    proposalRow(alice.id, "machine-b", "2026-01-01T09:00:00+00:00"), applied,
                    malformed, proposalRow(bob.id, nullptr, "2026-01-01T07:00:00+00:00")}));

  const std::vector<ConfigProposal> listed = runTask(services.sync.listProposals("machine-a"));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].createdAt.toUTC().date(), QDate(2026, 1, 2));
  EXPECT_EQ(listed[1].createdAt.toUTC().date(), QDate(2026, 1, 3));
  EXPECT_EQ(listed[0].summary, QStringLiteral("GDT"));
  EXPECT_EQ(listed[0].automationMode, QStringLiteral("gdt"));
  EXPECT_EQ(listed[0].note, QStringLiteral("Neue GDT-Ordner"));
  EXPECT_TRUE(log.contains("[SUPABASE_CONFIG] Skipping unreadable config proposal: "));

  // A device id cannot widen the filter.
  EXPECT_EQ(runTask(services.sync.listProposals("x,device_id.not.is.null")).size(), 1u);
}

TEST_F(ProposalTest, ApplyingWritesTheSettingsThenTheModeThenResolvesTheProposal) {
  const QString id = seedProposal(proposalRow(alice.id, nullptr, "2026-01-02T08:00:00+00:00"));
  ConfigProposalDialogState dialog(dialogServices, listedProposal());
  std::optional<QVariant> closedWith;
  // The connection has to exist before apply() runs, because the signal is emitted during it.
  QObject::connect(&dialog, &BackupDialogState::closed, [&](const QVariant& v) { closedWith = v; });

  runTask(dialog.apply());
  // Comparing the whole list checks the order and also that no other key was written.
  EXPECT_EQ(recording.writes, (QStringList{FileTransferConfiguration::kPreferenceKey,
                                           HotkeyPreferences::kAutomationModeKey}));
  EXPECT_EQ(procedureCalls(), 1);
  const Json resolved = proposalState(id);
  EXPECT_EQ(resolved.at("status"), "applied");
  EXPECT_EQ(resolved.at("resolved_device_id"), "machine-a");
  ASSERT_TRUE(closedWith);
  EXPECT_EQ(*closedWith, QVariant(true));
  // Listing returns pending proposals, so a resolved one is not offered a second time.
  EXPECT_TRUE(runTask(services.sync.listProposals("machine-a")).empty());
}

TEST_F(ProposalTest, AFailedApplyKeepsTheDialogAndTheProposalAndWritesNothing) {
  Json row = proposalRow(alice.id, "machine-a", "2026-01-02T08:00:00+00:00");
  row["automation_mode"] = "api_integration";  // a configuration type, not a mode
  const QString id = seedProposal(row);
  ConfigProposalDialogState dialog(dialogServices, listedProposal());

  // The document itself is valid and only the mode is wrong. The mode must therefore be checked
  // before the first write, and the failure must end the apply before the proposal is resolved,
  // which leaves it open for another decision.
  runTask(dialog.apply());
  EXPECT_TRUE(recording.writes.isEmpty());
  EXPECT_TRUE(dialog.isOpen());
  EXPECT_FALSE(dialog.busy());
  EXPECT_EQ(dialog.errorText(), QStringLiteral("configProposal.applyFailed"));
  EXPECT_TRUE(
      log.contains("[CONFIG_PROPOSAL] Apply failed: Unknown automation mode: api_integration"));
  EXPECT_EQ(procedureCalls(), 0);
  EXPECT_EQ(proposalState(id).at("status"), "pending");

  // Dismissing keeps the error line, resolves the proposal and closes with false.
  std::optional<QVariant> closedWith;
  QObject::connect(&dialog, &BackupDialogState::closed, [&](const QVariant& v) { closedWith = v; });
  runTask(dialog.dismiss());
  EXPECT_EQ(proposalState(id).at("status"), "dismissed");
  ASSERT_TRUE(closedWith);
  EXPECT_EQ(*closedWith, QVariant(false));
}

TEST_F(ProposalTest, OnlyTheUsersOwnProposalForThisDeviceCanBeResolved) {
  test::HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  // Each row breaks one condition: the first belongs to another user, the second is Alice's but
  // meant for another device.
  const QString bobs = seedProposal(proposalRow(bob.id, nullptr, "2026-01-02T08:00:00+00:00"));
  const QString otherDevice =
      seedProposal(proposalRow(alice.id, "machine-b", "2026-01-02T08:00:00+00:00"));
  for (const QString& id : {bobs, otherDevice}) {
    EXPECT_FALSE(runTask(services.sync.resolveProposal("machine-a", id, "applied")));
    EXPECT_TRUE(log.contains("[SUPABASE_CONFIG] Error resolving proposal " + id + ": "));
    // A false answer alone does not prove that nothing changed, so the stored row is checked too.
    EXPECT_EQ(proposalState(id).at("status"), "pending");
  }
  // A malformed id is answered with false like a refused one, unlike an unknown status, which
  // throws.
  EXPECT_FALSE(runTask(services.sync.resolveProposal("machine-a", "no-uuid", "applied")));

  // An already resolved proposal stays as it was resolved.
  const QString own = seedProposal(proposalRow(alice.id, nullptr, "2026-01-02T08:00:00+00:00"));
  EXPECT_TRUE(runTask(services.sync.resolveProposal("machine-a", own, "dismissed")));
  // Only a pending proposal can be resolved, so a late "applied" cannot overwrite the earlier
  // dismissal.
  EXPECT_FALSE(runTask(services.sync.resolveProposal("machine-a", own, "applied")));
  EXPECT_EQ(proposalState(own).at("status"), "dismissed");
}

TEST_F(ProposalTest, AnUnknownStatusFailsBeforeAnyCall) {
  try {
    // "pending" is a status a row can have, but not one it can be resolved to. It is treated as a
    // caller's mistake and thrown before any request, not logged and answered with false.
    runTask(services.sync.resolveProposal("machine-a", "p1", "pending"));
    ADD_FAILURE() << "no failure";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Invalid proposal status: pending");
  }
  EXPECT_EQ(procedureCalls(), 0);
}

TEST_F(ProposalTest, TheDialogShowsTheFoldersTheProposalWouldRepoint) {
  FileTransferConfiguration local;
  // The import folder equals the proposed one and must not be listed; the export folder differs
  // and is the one expected change.
  local.importFolder = QStringLiteral("C:/Praxis/in");
  local.exportFolder = QStringLiteral("C:/Praxis/out");
  runTask(FileTransferConfiguration::save(recording, local));
  seedProposal(proposalRow(alice.id, nullptr, "2026-01-02T08:00:00+00:00"));
  ConfigProposalDialogState dialog(dialogServices, listedProposal());
  // The changes are worked out here against the local settings, so this has to run before they are
  // read.
  runTask(dialog.prepare());
  const std::vector<DestinationChange> expected{{QStringLiteral("fileTransferConfig.exportFolder"),
                                                 QStringLiteral("C:/Praxis/out"),
                                                 QStringLiteral("\\\\server\\gdt\\out")}};
  EXPECT_EQ(dialog.destinationChanges(), expected);
  EXPECT_EQ(dialog.destinationChangesForQml().size(), 1);
}

// The proposal's casefile address in plain HTTP to another computer is shown with the card's
// warning, and its plain HTTP is stored only when the user ticks it.
TEST_F(ProposalTest, PlainHttpToAnotherComputerIsAppliedOnlyWhenTicked) {
  const Json document = Json::parse(
      R"({"version":"2.0","apiIntegrationConfig":{"activeProvider":"duria","duria":{"baseUrl":"http://192.168.1.20:52773/api/duria","allowInsecureTransport":true}}})");
  // Each pass seeds a proposal of its own. The one from the pass before has been applied and is no
  // longer pending, which keeps listedProposal() at exactly one entry.
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    runTask(recording.remove(ApiIntegrationConfiguration::kPreferenceKey));
    Json row = proposalRow(alice.id, nullptr, "2026-01-02T08:00:00+00:00", document);
    // The row's defaults describe a file transfer, so type and mode must be changed to fit this
    // document.
    row["config_type"] = "api_integration";
    row["automation_mode"] = "api";
    seedProposal(row);
    const ConfigProposal proposal = listedProposal();
    EXPECT_EQ(proposal.summary, QStringLiteral("Duria, http://192.168.1.20:52773/api/duria"));
    ConfigProposalDialogState dialog(dialogServices, proposal);
    runTask(dialog.prepare());
    EXPECT_EQ(dialog.plainHttpAddress(), QStringLiteral("http://192.168.1.20:52773/api/duria"));
    // The tick starts off although the document asks for insecure transport; the proposal cannot
    // give itself that permission.
    EXPECT_FALSE(dialog.plainHttpAllowed());
    dialog.setPlainHttpAllowed(ticked);
    runTask(dialog.apply());
    const auto stored = runTask(ApiIntegrationConfiguration::load(recording));
    ASSERT_TRUE(stored && stored->duria);
    // The address is stored in both passes; only the permission depends on the tick.
    EXPECT_EQ(stored->duria->baseUrl, QStringLiteral("http://192.168.1.20:52773/api/duria"));
    EXPECT_EQ(stored->duria->allowInsecureTransport, ticked);
  }
}

}  // namespace
}  // namespace tirva
