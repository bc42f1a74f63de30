/*
 * Checks the update check that works through the user's row in app_version: it creates a missing
 * row, brings the build columns up to the running build, and answers with an offer or with
 * nothing. Tests seed the row through the control side, run the check with a signed-in client and
 * read the row back. In the seeded rows last_check tells the outcomes apart, since it is stamped
 * when nothing is offered and stays null after an offer or a failure. The last tests cover what
 * the table refuses to a user.
 */
#include "app/notices/version_row.h"
#include "app/platform/base/errors.h"

#include "tests/notices/notices_fixture.h"

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// Build 25 is the number that the rows below are measured against: 26 is an update, 25 is not.
const BuildIdentity kBuild{25, QStringLiteral("0123456789abcdef0123456789abcdef01234567"),
                           QStringLiteral("Faster start")};

class VersionRowTest : public test::NoticesFixture {
protected:
  // Reads through the control side, so it also finds rows that a client may not see. It gives a
  // null Json when the user has no row, which the test with the planted row relies on.
  Json row(const QString& userId) {
    for (const Json& each : rows(QStringLiteral("app_version"))) {
      if (each.at("user_id") == Json(userId)) return each;
    }
    return Json();
  }
  Json row() { return row(alice.id); }
  // The user's row as the maintainers leave it, this build already reported.
  void seedOffer(const QString& userId, const Json& versionName, const Json& latest,
                 const Json& downloadUrl) {
    // The null last_check lets a test see afterwards whether the check stamped the row.
    seed(QStringLiteral("app_version"), Json::array({Json{{"user_id", userId},
                                                          {"current_version", 25},
                                                          {"git_commit_hash", kBuild.revisionId},
                                                          {"latest_available_version", latest},
                                                          {"download_url", downloadUrl},
                                                          {"version_name", versionName},
                                                          {"release_notes", "Schneller"},
                                                          {"last_check", nullptr}}}));
  }

  VersionRowCheck check{alice.client, clock, kBuild};
};

TEST_F(VersionRowTest, TheFirstCheckCreatesTheRowForThisBuildAndOffersNothing) {
  EXPECT_EQ(runTask(check.fetchUpdateFromVersionRow()), std::nullopt);
  const Json stored = row();
  EXPECT_EQ(stored.at("user_id"), Json(alice.id));
  EXPECT_EQ(stored.at("current_version"), Json(25));
  // The new row names this build as the latest as well, with an empty download address, so there
  // is nothing in it to offer.
  EXPECT_EQ(stored.at("latest_available_version"), Json(25));
  EXPECT_EQ(stored.at("build_number"), Json(25));
  EXPECT_EQ(stored.at("download_url"), Json(""));
  EXPECT_EQ(stored.at("git_commit_hash"), Json(kBuild.revisionId));
  EXPECT_EQ(stored.at("git_commit_message"), Json("Faster start"));
  // The time is that of the fixture's manual clock, written with milliseconds and without a zone.
  EXPECT_EQ(stored.at("build_timestamp"), Json("2026-03-02T09:30:00.000"));
  EXPECT_EQ(stored.at("last_check"), Json("2026-03-02T09:30:00.000"));

  // The next check finds it and only stamps it.
  clock.advance(1h);
  EXPECT_EQ(runTask(check.fetchUpdateFromVersionRow()), std::nullopt);
  EXPECT_EQ(row().at("last_check"), Json("2026-03-02T10:30:00.000"));
  // An hour later last_check has moved and build_timestamp has not, so a repeated check does not
  // count as a new report of the build.
  EXPECT_EQ(row().at("build_timestamp"), Json("2026-03-02T09:30:00.000"));
}

TEST_F(VersionRowTest, ARowOfAnotherBuildIsUpdatedToThisOne) {
  // Number, hash and message belong to an older build, while the latest version equals the running
  // one, so this is about the report and not about an offer.
  seed(QStringLiteral("app_version"), Json::array({Json{{"user_id", alice.id},
                                                        {"current_version", 24},
                                                        {"git_commit_hash", "ffff"},
                                                        {"git_commit_message", "old"},
                                                        {"latest_available_version", 25}}}));
  runTask(check.fetchUpdateFromVersionRow());
  EXPECT_EQ(row().at("current_version"), Json(25));
  EXPECT_EQ(row().at("git_commit_hash"), Json(kBuild.revisionId));
  EXPECT_EQ(row().at("git_commit_message"), Json("Faster start"));
}

TEST_F(VersionRowTest, OffersWhatTheRowNamesAboveThisBuild) {
  // Without a version name the latest number decides: 26 is above build 25 and is offered, 25 is
  // not. With a name that number is not enough: "1.4.0+26" is offered, but "1.4.0+25", "1.4.1" and
  // "2" are not, even beside a latest version of 30. "1.5" beside 30 is offered.
  const struct {
    Json versionName;
    Json latest;
    Json downloadUrl;
    bool offered;
  } cases[] = {
      {nullptr, 26, "tirva-setup.exe", true},
      {nullptr, 25, "tirva-setup.exe", false},
      {"1.4.0+26", 26, "tirva-setup.exe", true},
      {"1.4.26", 26, "https://downloads.example/setup.exe", true},
      {"1.5", 30, "tirva-setup.exe", true},
      {"1.4.1", 30, "tirva-setup.exe", false},
      {"2", 30, "tirva-setup.exe", false},
      {"1.4.0+25", 30, "tirva-setup.exe", false},
  };
  int user = 0;
  for (const auto& [versionName, latest, downloadUrl, offered] : cases) {
    // One user per case: each has one row.
    test::HostedAccount account{devstack, clock,
                                QStringLiteral("case%1@praxis.example").arg(++user)};
    seedOffer(account.id, versionName, latest, downloadUrl);
    // The fixture's own check is bound to alice's client, so each account needs one of its own.
    VersionRowCheck accountCheck{account.client, clock, kBuild};
    const std::optional<UpdateInfo> offer = runTask(accountCheck.fetchUpdateFromVersionRow());
    const std::string name = versionName.dump() + " / " + latest.dump();
    ASSERT_EQ(offer.has_value(), offered) << name;
    if (offered) {
      // The address is handed on as the row has it, be it a bare file name or a full link.
      EXPECT_EQ(offer->downloadUrl, downloadUrl.get<QString>()) << name;
      EXPECT_EQ(offer->versionName, versionName.is_null()
                                        ? std::nullopt
                                        : std::optional<QString>(versionName.get<QString>()))
          << name;
      EXPECT_EQ(offer->releaseNotes, QStringLiteral("Schneller")) << name;
      // An offer leaves the row unstamped; the stamp belongs to a check that ends without one.
      EXPECT_TRUE(row(account.id).at("last_check").is_null()) << name;
    } else {
      EXPECT_EQ(row(account.id).at("last_check"), Json("2026-03-02T09:30:00.000")) << name;
    }
  }
}

TEST_F(VersionRowTest, AColumnOfAnotherTypeFailsTheCheckQuietly) {
  // The first case has a null latest version beside a name that is offered in the table above, the
  // second a null address beside a number that would be offered. Either one has to end the check
  // without an exception.
  const struct {
    Json versionName;
    Json latest;
    Json downloadUrl;
  } cases[] = {{"1.4.26", nullptr, "tirva-setup.exe"}, {nullptr, 26, nullptr}};
  int user = 0;
  for (const auto& [versionName, latest, downloadUrl] : cases) {
    test::HostedAccount account{devstack, clock,
                                QStringLiteral("case%1@praxis.example").arg(++user)};
    seedOffer(account.id, versionName, latest, downloadUrl);
    VersionRowCheck accountCheck{account.client, clock, kBuild};
    EXPECT_EQ(runTask(accountCheck.fetchUpdateFromVersionRow()), std::nullopt);
    // A failed check must not look like a completed one, so the row stays unstamped.
    EXPECT_TRUE(row(account.id).at("last_check").is_null());
  }
  const QStringList& lines = log.lines();
  // One line per case shows that both checks really failed; an empty answer alone could also mean
  // that there was nothing to offer.
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [](const QString& line) { return line.contains("Error checking for update: "); }),
            2);
}

// The offer is the maintainers': the owner's token can neither rewrite it nor create a row that
// brings one of its own, so a stolen session cannot plant an installer address.
TEST_F(VersionRowTest, TheOwnerCannotRewriteTheOfferOfItsRow) {
  seedOffer(alice.id, nullptr, 26, "tirva-setup.exe");
  const Json before = row();
  // Each column is tried by itself, so the refusal of one cannot hide that another would be
  // accepted.
  for (const Json& change :
       {Json{{"download_url", "https://evil.example/x.exe"}},
        Json{{"latest_available_version", 99}}, Json{{"version_name", "9.9.9"}},
        Json{{"release_notes", "Bitte sofort installieren"}}}) {
    HostedQuery update = alice.client.from(QStringLiteral("app_version"));
    update.update(change).eq(QStringLiteral("user_id"), Json(alice.id));
    try {
      runTask(update.execute(5s));
      ADD_FAILURE() << change.dump() << " was written";
    } catch (const DatabaseError& error) {
      // SQLSTATE 42501 stands for insufficient privilege. Checking it rules out a failure with
      // another cause, such as a timeout.
      EXPECT_EQ(error.code(), QStringLiteral("42501")) << change.dump();
    }
  }
  // Compares the whole row, which would also reveal a change written in spite of the error.
  EXPECT_EQ(row(), before);

  test::HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  HostedQuery planted = bob.client.from(QStringLiteral("app_version"));
  // The user id is bob's own, so the refusal is not about writing a row for somebody else.
  planted.insert(Json{{"user_id", bob.id},
                      {"current_version", 25},
                      {"latest_available_version", 99},
                      {"download_url", "https://evil.example/x.exe"}});
  EXPECT_THROW(runTask(planted.execute(5s)), DatabaseError);
  EXPECT_EQ(row(bob.id), Json());
}

TEST_F(VersionRowTest, NobodySignedInChecksNothingAndOthersRowsStayHidden) {
  test::HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  seedOffer(alice.id, nullptr, 26, "tirva-setup.exe");
  VersionRowCheck bobsCheck{bob.client, clock, kBuild};
  // Bob has no row yet, so his check creates one and offers nothing, although alice's row names
  // build 26.
  EXPECT_EQ(runTask(bobsCheck.fetchUpdateFromVersionRow()), std::nullopt);
  EXPECT_EQ(rows(QStringLiteral("app_version")).size(), 2u);  // Bob's own, Alice's untouched
  // A column Bob may write on his own row reaches none of Alice's.
  HostedQuery update = bob.client.from(QStringLiteral("app_version"));
  update.update(Json{{"last_check", "2000-01-01T00:00:00.000"}})
      .eq(QStringLiteral("user_id"), Json(alice.id))
      .select(QStringLiteral("id"));
  // Here the update raises no error, unlike the refused columns above: alice's row is simply not
  // among those bob can reach, so the list of changed rows comes back empty.
  EXPECT_TRUE(runTask(update.execute(5s)).empty());

  runTask(alice.client.auth().signOut(5s));
  // Counted after the sign-out, so that the comparison covers just the check. An empty answer
  // alone would not show that no request was sent.
  const int reads = devstack.countRequests("GET", QStringLiteral("/rest/v1/app_version"));
  EXPECT_EQ(runTask(check.fetchUpdateFromVersionRow()), std::nullopt);
  EXPECT_EQ(devstack.countRequests("GET", QStringLiteral("/rest/v1/app_version")), reads);
}

}  // namespace
}  // namespace tirva
