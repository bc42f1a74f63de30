/*
 * Sends inserts, reads, updates, deletes and a procedure call through signed-in hosted clients and
 * checks what the database lets through. Rows the clients may not write themselves are planted
 * with the fixture's seed(), and the stored result is read back with rows(), which also shows rows
 * that a client's own query does not return. A refused read comes back as an empty array, while a
 * refused write surfaces as DatabaseError from runTask, so the two are asserted differently.
 */
#include "app/platform/base/errors.h"

#include "tests/backup/backup_fixture.h"

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

constexpr auto kLimit = 5s;

// Row-level security of the backup, proposal and preset tables, seen from the client.
class SchemaPoliciesTest : public test::BackupFixture {
protected:
  // Asking for the id back makes an accepted insert return an array holding the new row, so one
  // row gives size 1.
  Json insertInto(HostedClient& client, const QString& table, const Json& row) {
    HostedQuery query = client.from(table);
    query.insert(row).select(QStringLiteral("id"));
    return runTask(query.execute(kLimit));
  }
  // No filter is set, so a row missing from the answer was held back by the database and not by
  // the query.
  Json selectAll(HostedClient& client, const QString& table) {
    HostedQuery query = client.from(table);
    query.select(QStringLiteral("id"));
    return runTask(query.execute(kLimit));
  }
  // The owner is a parameter so that one account's session can send a row in another account's
  // name.
  Json ownBackup(const QString& owner) {
    return Json{{"user_id", owner},
                {"config_json", Json::object()},
                {"last_modified", "2026-01-15T09:00:00.000"},
                {"config_hash", "h"},
                {"config_type", "cdp"}};
  }

  test::HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
};

TEST_F(SchemaPoliciesTest, BackupsAreTheOwnersAloneAndOnlyInsertedAndRead) {
  EXPECT_EQ(insertInto(alice.client, "automation_config_backups", ownBackup(alice.id)).size(), 1u);
  EXPECT_THROW(insertInto(alice.client, "automation_config_backups", ownBackup(bob.id)),
               DatabaseError);
  EXPECT_TRUE(selectAll(bob.client, "automation_config_backups").empty());

  // The filter names Alice's own row, so the refusals here concern updating and deleting as such,
  // not whose row it is.
  HostedQuery update = alice.client.from("automation_config_backups");
  update.update(Json{{"config_hash", "changed"}}).eq("user_id", alice.id);
  EXPECT_THROW(runTask(update.execute(kLimit)), DatabaseError);
  HostedQuery removal = alice.client.from("automation_config_backups");
  removal.remove().eq("user_id", alice.id);
  EXPECT_THROW(runTask(removal.execute(kLimit)), DatabaseError);
  // Still the one row from the first insert: neither the insert in Bob's name nor the delete took
  // effect.
  EXPECT_EQ(rows("automation_config_backups").size(), 1u);
}

TEST_F(SchemaPoliciesTest, NothingWithoutTheSecondFactor) {
  test::HostedAccount carol{devstack, clock, QStringLiteral("carol@praxis.example"), false};
  // Planted first so that the empty read below means a hidden row and not an empty table.
  seed("automation_config_backups", Json::array({backupRow(carol.id, "cdp", Json::object())}));
  EXPECT_TRUE(selectAll(carol.client, "automation_config_backups").empty());
  EXPECT_THROW(insertInto(carol.client, "automation_config_backups", ownBackup(carol.id)),
               DatabaseError);
  seed("automation_config_proposals",
       Json::array(
           {Json{{"user_id", carol.id}, {"config_type", "cdp"}, {"config_json", Json::object()}}}));
  const QString id = rows("automation_config_proposals").at(0).at("id").get<QString>();
  EXPECT_THROW(runTask(carol.client.rpc(
                   "resolve_config_proposal",
                   Json{{"p_id", id}, {"p_status", "applied"}, {"p_device_id", "d"}}, kLimit)),
               DatabaseError);
  // No status was seeded, so pending is what the row got when it was stored; the refused call left
  // it there.
  EXPECT_EQ(rows("automation_config_proposals").at(0).at("status"), "pending");
}

TEST_F(SchemaPoliciesTest, ProposalsAreReadByTheirUserAndChangedOnlyByTheProcedure) {
  seed("automation_config_proposals",
       Json::array(
           {Json{{"user_id", alice.id}, {"config_type", "cdp"}, {"config_json", Json::object()}}}));
  EXPECT_EQ(selectAll(alice.client, "automation_config_proposals").size(), 1u);
  EXPECT_TRUE(selectAll(bob.client, "automation_config_proposals").empty());

  HostedQuery update = alice.client.from("automation_config_proposals");
  update.update(Json{{"status", "applied"}}).eq("user_id", alice.id);
  EXPECT_THROW(runTask(update.execute(kLimit)), DatabaseError);
  EXPECT_THROW(
      insertInto(
          alice.client, "automation_config_proposals",
          Json{{"user_id", alice.id}, {"config_type", "cdp"}, {"config_json", Json::object()}}),
      DatabaseError);
  EXPECT_EQ(rows("automation_config_proposals").at(0).at("status"), "pending");
}

TEST_F(SchemaPoliciesTest, PresetsAreReadableByEverySignedInUserAndWritableByNone) {
  seed("pvs_automation_presets", Json::array({Json{{"pvs", "medistar"},
                                                   {"display_name", "Medistar"},
                                                   {"config_type", "native"},
                                                   {"config_json", Json::object()}}}));
  // The preset carries no user_id, and Bob's plain read still finds it.
  EXPECT_EQ(selectAll(bob.client, "pvs_automation_presets").size(), 1u);
  EXPECT_THROW(
      insertInto(bob.client, "pvs_automation_presets",
                 Json{{"pvs", "x"}, {"config_type", "native"}, {"config_json", Json::object()}}),
      DatabaseError);
  HostedQuery update = bob.client.from("pvs_automation_presets");
  update.update(Json{{"display_name", "Mine"}}).eq("pvs", "medistar");
  EXPECT_THROW(runTask(update.execute(kLimit)), DatabaseError);
}

}  // namespace
}  // namespace tirva
