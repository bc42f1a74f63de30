/*
 * Checks how hosted announcement rows become values, which one a user is offered, and what the
 * table lets that user do. Rows are seeded through the devstack's control side, fetched through
 * alice's signed-in client and filtered by the seen marks in her local preferences, so an outcome
 * depends on both stores. The first two tests work on plain values and need no devstack.
 */
#include "app/notices/announcement.h"
#include "app/notices/external_link.h"
#include "app/platform/base/errors.h"

#include "tests/notices/notices_fixture.h"

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// The id is also the end of the title, so either field tells which row came back: "newer" gives
// "Neu: newer".
Json announcementRow(const char* id, const char* createdAt, bool active = true) {
  return Json{{"announcement_id", id},
              {"title", QStringLiteral("Neu: ") + QLatin1String(id)},
              {"markdown_body", "**Hallo**"},
              {"video_url", "https://video.example/neu"},
              {"active", active},
              {"created_at", createdAt}};
}

TEST(AnnouncementRowTest, KeepsOnlyNonBlankAddressesAndRefusesMistypedTexts) {
  // A null title reads as empty text. An image address of blanks alone counts as absent, and the
  // number given as label does not fail the row.
  const Announcement read = Announcement::fromRow(Json{{"announcement_id", "a1"},
                                                       {"title", nullptr},
                                                       {"markdown_body", "Text"},
                                                       {"image_url", "   "},
                                                       {"video_url", "https://video.example/a1"},
                                                       {"cta_label", 7}});
  EXPECT_EQ(read, (Announcement{"a1", "", "Text", std::nullopt,
                                QStringLiteral("https://video.example/a1"), std::nullopt}));
  // Id, title and body are strict: a missing or numeric id, a numeric title or an array as body
  // makes the whole row throw.
  for (const Json& row : {Json{{"title", "ohne Kennung"}}, Json{{"announcement_id", 12}},
                          Json{{"announcement_id", "a2"}, {"title", 3}},
                          Json{{"announcement_id", "a3"}, {"markdown_body", Json::array()}}}) {
    EXPECT_THROW(Announcement::fromRow(row), TirvaError) << row.dump();
  }
}

TEST(WebAddressTest, OnlyHttpAndHttpsAddressesWithAHostOpen) {
  // Blanks around the address and the case of the scheme do not matter, so the padded upper-case
  // entry opens. A right scheme with no host behind it does not.
  const struct {
    const char* text;
    bool opens;
  } cases[] = {
      {"https://video.example/neu", true},
      {"http://video.example/neu", true},
      {" HTTPS://video.example/x ", true},
      {"file:///etc/passwd", false},
      {"file://server/share/x.exe", false},
      {"javascript:alert(1)", false},
      {"ftp://video.example/neu", false},
      {"https://", false},
      {"kein Link", false},
      {"", false},
  };
  for (const auto& [text, opens] : cases) {
    EXPECT_EQ(webAddress(QString::fromLatin1(text)).isValid(), opens) << text;
  }
}

class AnnouncementTest : public test::NoticesFixture {};

TEST_F(AnnouncementTest, TheNewestUnseenActiveOneIsOfferedAndAfterItTheOlderOne) {
  // The inactive row is the newest of the three, so getting "newer" shows that the active flag
  // counts and not just the date.
  seed(QStringLiteral("announcements"),
       Json::array({announcementRow("older", "2026-02-01T08:00:00+00:00"),
                    announcementRow("newer", "2026-02-20T08:00:00+00:00"),
                    announcementRow("inactive", "2026-02-25T08:00:00+00:00", false)}));
  std::optional<Announcement> shown = runTask(fetchLatestAnnouncement(alice.client, preferences));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->id, QStringLiteral("newer"));
  EXPECT_EQ(shown->title, QStringLiteral("Neu: newer"));

  runTask(markAnnouncementSeen(preferences, QStringLiteral("newer")));
  // The mark is a local boolean whose key ends in the id, so the next fetch moves on to "older"
  // without any change to the hosted table.
  EXPECT_EQ(runTask(preferences.getBool(QStringLiteral("announcement_seen_newer"))), true);
  shown = runTask(fetchLatestAnnouncement(alice.client, preferences));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->id, QStringLiteral("older"));

  runTask(markAnnouncementSeen(preferences, QStringLiteral("older")));
  EXPECT_EQ(runTask(fetchLatestAnnouncement(alice.client, preferences)), std::nullopt);
}

TEST_F(AnnouncementTest, AnUnreadableRowFailsTheWalkOnlyBeforeTheUnseenOne) {
  const Json broken{{"announcement_id", nullptr}};
  const Json seen = announcementRow("seen", "2026-02-20T08:00:00+00:00");
  const Json fresh = announcementRow("fresh", "2026-02-01T08:00:00+00:00");
  runTask(markAnnouncementSeen(preferences, QStringLiteral("seen")));
  // The walk passes over the seen row and stops at the first unseen one, so the broken row behind
  // it does no harm.
  const std::optional<Announcement> found =
      runTask(selectUnseenAnnouncement({seen, fresh, broken}, preferences));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, QStringLiteral("fresh"));
  // With the last two swapped, the walk meets the null id before it has found anything to offer,
  // and throws.
  EXPECT_THROW(runTask(selectUnseenAnnouncement({seen, broken, fresh}, preferences)),
               TirvaError);
}

TEST_F(AnnouncementTest, UsersReadAnnouncementsButNeverWriteThem) {
  HostedQuery insert = alice.client.from(QStringLiteral("announcements"));
  insert.insert(Json{{"announcement_id", "mine"}, {"title", "Eigene"}});
  EXPECT_THROW(runTask(insert.execute(5s)), DatabaseError);
  // The control side can store a row although the user's own insert was just refused.
  seed(QStringLiteral("announcements"),
       Json::array({announcementRow("a", "2026-02-01T08:00:00+00:00")}));
  HostedQuery update = alice.client.from(QStringLiteral("announcements"));
  update.update(Json{{"title", "Geändert"}}).eq(QStringLiteral("announcement_id"), Json("a"));
  EXPECT_THROW(runTask(update.execute(5s)), DatabaseError);
  // The exception alone would not show that the stored title survived, so the table is read
  // without the client.
  EXPECT_EQ(rows(QStringLiteral("announcements")).at(0).at("title"), Json("Neu: a"));

  // An active, unseen row is still stored, so the empty answer comes from the missing session and
  // not from an empty table.
  runTask(alice.client.auth().signOut(5s));
  EXPECT_EQ(runTask(fetchLatestAnnouncement(alice.client, preferences)), std::nullopt);
}

}  // namespace
}  // namespace tirva
