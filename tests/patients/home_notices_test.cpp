/*
 * Runs the home screen in a window and checks what it brings up by itself: the update,
 * announcement, referral and proposal dialogs, and behind them the practice system's defaults and
 * the startup backup. A test first seeds rows and preferences, then shows the screen and moves the
 * manual clock by the notice's delay. The delays follow that clock, but requests and dialogs take
 * real time, so results are waited for. They are read from the dialogs, the preferences, the
 * devstack's tables, the log and the lists of opened links and started programs.
 */
#include "app/notices/home_notices.h"
#include "app/config/api_integration_configuration.h"
#include "app/config/automation_modes.h"
#include "app/config/hotkey_preferences.h"
#include "app/notices/build_identity.h"

#include "tests/patients/home_screen_fixture.h"
#include "tests/support/log_capture.h"

#include <QTest>
#include <QUrlQuery>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;

// The notices of the home screen in the shell's window, timed by the manual clock.
class HomeNoticesTest : public test::HomeScreenFixture {
protected:
  // UncheckedInstallersTest passes false to stand for a computer on which installers cannot be
  // checked.
  explicit HomeNoticesTest(bool checksInstallers = true) : HomeScreenFixture(checksInstallers) {}

  void seed(const QString& table, const Json& row) {
    devstack.control("POST", "/rows", Json{{"table", table}, {"rows", Json::array({row})}});
  }
  Json rows(const QString& table) { return devstack.control("GET", "/rows?table=" + table); }
  // The control route takes JSON, which cannot carry raw bytes, so the content travels as Base64.
  void publish(const QString& path, const QByteArray& content) {
    devstack.control("POST", "/storage",
                     Json{{"bucket", "installers"},
                          {"path", path},
                          {"content_base64", QString::fromLatin1(content.toBase64())}});
  }
  // The user's version row offering build 26 as "tirva-setup.exe", this build reported.
  void offerUpdate(const Json& versionName = nullptr) {
    // The hash is taken from the running build instead of a fixed text, so the row matches
    // whichever revision runs the tests.
    seed("app_version", Json{{"user_id", account.id},
                             {"current_version", 25},
                             {"git_commit_hash", BuildIdentity::current().revisionId},
                             {"latest_available_version", 26},
                             {"download_url", "tirva-setup.exe"},
                             {"version_name", versionName},
                             {"release_notes", "Schnellere Aufnahme"}});
  }
  // Build 26 offered as "1.4.26" with an installer of the test publisher, its dialog open.
  void openSignedOffer() {
    // The row and the installer are in place before the screen loads, and the clock moves only
    // after that, so the delayed notice finds both.
    seedUser("Dr. Hals");
    offerUpdate("1.4.26");
    publish("tirva-setup.exe", test::installerFixture("signed.exe"));
    showLoaded();
    clock.advance(HomeNotices::kUpdateDelay);
    ASSERT_TRUE(opens("updateDialog"));
    EXPECT_EQ(text("updateVersionLine"), QStringLiteral("Version 1.4.26 ist verfügbar."));
  }
  void seedAnnouncement(const char* id, const char* createdAt, const char* videoUrl) {
    seed("announcements", Json{{"announcement_id", id},
                               {"title", QStringLiteral("Neu: ") + QLatin1String(id)},
                               {"markdown_body", "Ab heute **schneller**."},
                               {"video_url", videoUrl},
                               {"created_at", createdAt}});
  }
  // Tests that seed several proposals give them rising dates and expect the earliest to open
  // first.
  void seedProposal(const char* note, const char* createdAt) {
    seed("automation_config_proposals",
         Json{{"user_id", account.id},
              {"device_id", nullptr},
              {"config_type", "file_transfer"},
              {"config_json",
               Json::parse(R"({"version":"2.0","fileTransferConfig":)"
                           R"({"format":"gdt","importFolder":"C:/in","exportFolder":"C:/out"}})")},
              {"note", note},
              {"automation_mode", "gdt"},
              {"status", "pending"},
              {"created_at", createdAt}});
  }
  // An absent value means the mark was never written, which the tests tell apart from false.
  std::optional<bool> flag(const QString& key) { return runTask(preferences.getBool(key)); }
  // Moving the clock just lets the delay pass; the dialog still needs real time to open, which
  // this wait gives it.
  bool opens(const QString& dialog) {
    return waitUntil([&] { return popupOpen(dialog); });
  }
  // Gives queued continuations a moment (real time) to run.
  void settle() {
    // The condition never holds, so this waits for the full 200 ms. It is for checks that
    // something did not happen, where there is no change to wait for.
    waitUntil([] { return false; }, 200ms);
  }
  // requestActivate merely asks the window system, so the activation has to be awaited before keys
  // are sent or focus is set.
  void activate() {
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
};

TEST_F(HomeNoticesTest, TheRowsOfferOpensAfterTwoSecondsAndAnUnsignedInstallerIsRefused) {
  seedUser("Dr. Hals");
  offerUpdate();
  publish("tirva-setup.exe", test::installerFixture("unsigned.exe"));
  showLoaded();
  // One millisecond short of the delay nothing may show, and the last millisecond opens the
  // dialog, which pins the delay from both sides.
  clock.advance(HomeNotices::kUpdateDelay - 1ms);
  settle();
  EXPECT_FALSE(popupOpen("updateDialog"));
  clock.advance(1ms);
  ASSERT_TRUE(opens("updateDialog"));
  // This row has no version name, so the line for it stays hidden.
  EXPECT_FALSE(item("updateVersionLine")->isVisible());
  EXPECT_EQ(text("updateReleaseNotes"), QStringLiteral("Schnellere Aufnahme"));
  test::saveScreenshot(window.get(), "home_update_dialog");

  click("updateInstall");
  // The message tells that the attempt is over. Without this wait, the checks below that nothing
  // was started could pass simply because nothing had happened yet.
  ASSERT_TRUE(waitUntil([&] { return !messageText().isEmpty(); }));
  EXPECT_EQ(messageText(), AppStrings().tr(QStringLiteral("error.update")));
  EXPECT_FALSE(popupOpen("updateProgressDialog"));
  EXPECT_FALSE(popupOpen("updateDialog"));
  EXPECT_TRUE(programs.started.isEmpty());
  EXPECT_EQ(programs.quits, 0);
}

TEST_F(HomeNoticesTest, ASignedInstallerStartsWithItsArgumentsAndTheApplicationEnds) {
  openSignedOffer();
  click("updateInstall");
  // The quit is awaited first, and by then exactly one started program must be on record.
  ASSERT_TRUE(waitUntil([&] { return programs.quits == 1; }));
  ASSERT_EQ(programs.started.size(), 1);
  // The first entry is left out, so just the arguments after it are compared.
  EXPECT_EQ(programs.started.first().mid(1),
            (QStringList{"/SILENT", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS"}));
}

// Where no installer can be checked, the offer is announced with where to get it, and nothing
// is downloaded.
class UncheckedInstallersTest : public HomeNoticesTest {
protected:
  UncheckedInstallersTest() : HomeNoticesTest(false) {}
};

TEST_F(UncheckedInstallersTest, TheUpdateIsAnnouncedWithWhereToGetItAndNothingIsInstalled) {
  // This is the same signed installer that is started in the test above, so the missing install
  // button comes from the computer and not from the file.
  openSignedOffer();
  EXPECT_FALSE(item("updateInstall")->isVisible());
  ASSERT_TRUE(item("updateManualInstall")->isVisible());
  // The row holds a bare file name, while the user has to see the full public address inside the
  // installers bucket.
  EXPECT_TRUE(text("updateManualInstall")
                  .endsWith(QStringLiteral("/storage/v1/object/public/installers/tirva-setup.exe")))
      << text("updateManualInstall").toStdString();
  click("updateLater");
  settle();
  EXPECT_TRUE(programs.started.isEmpty());
  // That no program was started would not rule out a download, so the requests for this very file
  // are counted too.
  EXPECT_EQ(devstack.countRequests(
                "GET", QStringLiteral("/storage/v1/object/public/installers/tirva-setup.exe")),
            0);
}

TEST_F(HomeNoticesTest, NoUpdateDialogOnceTheHomeScreenHasGone) {
  seedUser("Dr. Hals");
  offerUpdate();
  showLoaded();
  // The screen is left before the delay has passed, so the clock reaches the due time when login
  // is the current route.
  navigator.replaceAll(QStringLiteral("/login"));
  ASSERT_TRUE(waitForRoute("/login"));
  clock.advance(HomeNotices::kUpdateDelay);
  settle();
  // The page may already be destroyed or still be on its way out. Either is accepted, as long as
  // its dialog is not open.
  EXPECT_TRUE(home.isNull() ||
              !home->findChild<QObject*>("updateDialog")->property("opened").toBool());
}

TEST_F(HomeNoticesTest, TheNewerUnseenAnnouncementIsMarkedSeenWhenItOpensAndItsVideoOpens) {
  seedUser("Dr. Hals");
  seedAnnouncement("older", "2026-01-10T08:00:00+00:00", "https://video.example/older");
  seedAnnouncement("newer", "2026-02-10T08:00:00+00:00", "https://video.example/newer");
  showLoaded();
  clock.advance(HomeNotices::kAnnouncementDelay);
  ASSERT_TRUE(opens("announcementDialog"));
  EXPECT_EQ(text("announcementTitle"), QStringLiteral("Neu: newer"));
  EXPECT_EQ(text("announcementVideo"), AppStrings().tr(QStringLiteral("announcement.watchVideo")));
  // The mark is written when the dialog opens, before anything is clicked. The write may lag
  // behind the dialog, so it is waited for.
  ASSERT_TRUE(waitUntil([&] { return flag("announcement_seen_newer") == true; }));
  // The older announcement was not shown, so it stays unmarked and can still be offered later.
  EXPECT_EQ(flag("announcement_seen_older"), std::nullopt);
  test::saveScreenshot(window.get(), "home_announcement_dialog");

  click("announcementVideo");
  EXPECT_EQ(links.opened, QList<QUrl>{QUrl(QStringLiteral("https://video.example/newer"))});
  // Using the video button also ends the dialog.
  EXPECT_TRUE(waitUntil([&] { return !popupOpen("announcementDialog"); }));
}

TEST_F(HomeNoticesTest, AFileVideoLinkIsRefusedAndTheDialogStillCloses) {
  seedUser("Dr. Hals");
  // The dialog opens with its video button even for a file address; the refusal comes when the
  // button is used.
  seedAnnouncement("local", "2026-02-10T08:00:00+00:00", "file:///etc/passwd");
  test::LogCapture logs;
  showLoaded();
  clock.advance(HomeNotices::kAnnouncementDelay);
  ASSERT_TRUE(opens("announcementDialog"));
  click("announcementVideo");
  EXPECT_TRUE(links.opened.isEmpty());
  EXPECT_TRUE(logs.contains("Failed to open announcement video: refused address"));
  EXPECT_TRUE(waitUntil([&] { return !popupOpen("announcementDialog"); }));
}

TEST_F(HomeNoticesTest, NoAnnouncementWhileAnotherScreenIsOnTopAndItStaysUnseen) {
  seedUser("Dr. Hals");
  seedAnnouncement("later", "2026-02-10T08:00:00+00:00", "");
  showLoaded();
  // push leaves the home screen in place underneath, unlike replaceAll, so this covers a screen
  // that still exists but is not on top.
  navigator.push(QStringLiteral("/settings"));
  clock.advance(HomeNotices::kAnnouncementDelay);
  settle();
  EXPECT_FALSE(popupOpen("announcementDialog"));
  // A mark without a dialog would cost the user the announcement, because the fetch passes over
  // marked ones.
  EXPECT_EQ(flag("announcement_seen_later"), std::nullopt);
}

TEST_F(HomeNoticesTest, AtNineteenNinetyNineTheFiveHundredMilestoneIsOfferedOncePerRun) {
  seedUser("Dr. Hals");  // 1999 patients
  showLoaded();
  activate();
  // 1999 patients have passed 200 and 500 but are one short of 2000, so 500 is the milestone to
  // offer.
  clock.advance(HomeNotices::kReferralDelay);
  ASSERT_TRUE(opens("referralDialog"));
  EXPECT_EQ(text("referralMilestone"), QStringLiteral("500"));
  // The wait is on the 200 mark and the 500 mark is then read at once, so this expects 500 to be
  // written no later than 200.
  ASSERT_TRUE(waitUntil([&] { return flag("referral_milestone_seen_200") == true; }));
  EXPECT_EQ(flag("referral_milestone_seen_500"), true);
  EXPECT_EQ(flag("referral_milestone_seen_2000"), std::nullopt);
  test::saveScreenshot(window.get(), "home_referral_dialog");

  click("referralEmail");
  ASSERT_EQ(links.opened.size(), 1);
  const QUrl mail = links.opened.first();
  EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(mail.path(), QStringLiteral("empfehlung@tirva.example"));
  const QUrlQuery query(mail);
  // The seeded user name has to reach both the subject and the end of the body, which shows that
  // the mail is built from the loaded user.
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded),
            QStringLiteral("Empfehlung für Tirva – Dr. Hals"));
  EXPECT_TRUE(query.queryItemValue("body", QUrl::FullyDecoded).endsWith("Dr. Hals"));

  // A later home screen of the same run does not look again.
  runTask(preferences.setBool(QStringLiteral("referral_milestone_seen_500"), false));
  // The stored 500 mark was just set back to false, so it cannot be what keeps the dialog away;
  // the run has to remember that it has looked.
  navigator.replaceAll(QStringLiteral("/home"));
  // The old page has settled names too, so the wait also asks for a different page before home is
  // pointed at it.
  ASSERT_TRUE(waitUntil([&] { return namesSettled() && page() != home; }));
  home = page();
  clock.advance(HomeNotices::kReferralDelay);
  settle();
  EXPECT_FALSE(popupOpen("referralDialog"));
}

// The home screen a successful send returns to looks again, once: the flag is read and cleared.
TEST_F(HomeNoticesTest, TheHomeScreenASendReturnsToLooksForTheMilestoneAgain) {
  seedUser("Dr. Hals");                          // 1999 patients
  notices.services().milestoneCheckDue = false;  // the run's first home screen has looked
  // The run's own check is used up, so this flag has to bring the dialog. It is set before the
  // screen loads, so that this screen can take it.
  notices.wiring.justSent().set();
  showLoaded();
  activate();
  clock.advance(HomeNotices::kReferralDelay);
  ASSERT_TRUE(opens("referralDialog"));
  EXPECT_EQ(text("referralMilestone"), QStringLiteral("500"));
  // The home screen has already taken the flag, so nothing is left for a second reader.
  EXPECT_FALSE(notices.wiring.justSent().consume());

  // Closes the first dialog, so that the last check cannot mistake it for a new one. The key needs
  // the window activated above.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  // With the mark back at false, the dialog stays away on the next screen because the flag is
  // spent and not because of the stored mark.
  runTask(preferences.setBool(QStringLiteral("referral_milestone_seen_500"), false));
  navigator.replaceAll(QStringLiteral("/home"));
  ASSERT_TRUE(waitUntil([&] { return namesSettled() && page() != home; }));
  home = page();
  clock.advance(HomeNotices::kReferralDelay);
  settle();
  EXPECT_FALSE(popupOpen("referralDialog"));
}

TEST_F(HomeNoticesTest, AStudyCentreNeverGetsAMilestone) {
  // 2500 patients would reach the 2000 milestone by count alone, so the number is not what keeps
  // the dialog away from this account.
  devstack.control("POST", "/rows",
                   Json{{"table", "users"},
                        {"on_conflict", "user_id"},
                        {"rows", Json::array({Json{{"user_id", account.id},
                                                   {"username", "Studie"},
                                                   {"api_key", test::kApiKey},
                                                   {"created_patients", 2500},
                                                   {"studienzentrum", true}}})}});
  showLoaded();
  clock.advance(HomeNotices::kReferralDelay);
  settle();
  EXPECT_FALSE(popupOpen("referralDialog"));
  // No mark is written either, since nothing was offered.
  EXPECT_EQ(flag("referral_milestone_seen_2000"), std::nullopt);
}

TEST_F(HomeNoticesTest, ProposalsFollowOneAnotherUntilAnotherScreenCoversTheHomeScreen) {
  seedUser("Dr. Hals");
  // The seeded user has 1999 patients and would be offered the 500 milestone, so it is marked as
  // seen to keep that dialog out of the walk.
  runTask(preferences.setBool(QStringLiteral("referral_milestone_seen_500"), true));
  seedProposal("Neue GDT-Ordner", "2026-02-01T08:00:00+00:00");
  seedProposal("Zweiter Vorschlag", "2026-02-02T08:00:00+00:00");
  seedProposal("Dritter Vorschlag", "2026-02-03T08:00:00+00:00");
  showLoaded();
  clock.advance(HomeNotices::kProposalDelay);
  ASSERT_TRUE(opens("configProposalDialog"));
  EXPECT_EQ(text("proposalNote"), QStringLiteral("Neue GDT-Ordner"));
  // The date and what the document names; a stored "gdt" switches to file transfer.
  EXPECT_EQ(text("proposalDetails"), QStringLiteral("01.02.2026  ·  GDT"));
  EXPECT_TRUE(item("proposalSwitchesMode")->isVisible());
  EXPECT_TRUE(text("proposalSwitchesMode").contains(QStringLiteral("Dateiaustausch")));
  test::saveScreenshot(window.get(), "home_proposal_dialog");

  click("proposalDecline");
  QObject* proposals = state()->notices()->proposals();
  // The first proposal's dialog may still be open just after the click, so the wait also asks for
  // the second one's note.
  ASSERT_TRUE(waitUntil([&] {
    return proposals->property("note") == QStringLiteral("Zweiter Vorschlag") &&
           popupOpen("configProposalDialog");
  }));
  // The hotkey opens a patient above the home screen; closing the dialog ends the walk.
  navigator.push(QStringLiteral("/settings"));
  // The dialog closes without an answer, so the second proposal stays pending, and with another
  // screen on top the third must not follow.
  QMetaObject::invokeMethod(popup("configProposalDialog"), "close");
  settle();
  EXPECT_FALSE(popupOpen("configProposalDialog"));
  QStringList states;
  for (const Json& row : rows("automation_config_proposals"))
    states.append(row.at("note").get<QString>() + "=" + row.at("status").get<QString>());
  // Sorted, because the order in which the table returns its rows is not what is being checked.
  states.sort();
  EXPECT_EQ(states, (QStringList{"Dritter Vorschlag=pending", "Neue GDT-Ordner=dismissed",
                                 "Zweiter Vorschlag=pending"}));
}

// The home screen goes while a proposal's dialog is open: the dialog is let go, also while the
// screen's state still lives, and the next proposal does not open.
TEST_F(HomeNoticesTest, AHomeScreenGoingWithAProposalOpenLetsItsDialogGo) {
  seedUser("Dr. Hals");
  runTask(preferences.setBool(QStringLiteral("referral_milestone_seen_500"), true));
  seedProposal("Neue GDT-Ordner", "2026-02-01T08:00:00+00:00");
  seedProposal("Zweiter Vorschlag", "2026-02-02T08:00:00+00:00");
  showLoaded();
  clock.advance(HomeNotices::kProposalDelay);
  ASSERT_TRUE(opens("configProposalDialog"));
  QObject* proposals = state()->notices()->proposals();
  // Without a dialog held at this point, finding none after dispose would prove nothing.
  ASSERT_TRUE(proposals->property("dialog").value<QObject*>());

  // dispose is called directly and no route is changed, so it is the end of the state that has to
  // release the dialog, not the removal of the page.
  state()->dispose();
  EXPECT_TRUE(waitUntil([&] { return !proposals->property("dialog").value<QObject*>(); }));
  settle();
  EXPECT_FALSE(popupOpen("configProposalDialog"));
  // Losing the screen is not an answer, so neither proposal may be resolved.
  for (const Json& row : rows("automation_config_proposals"))
    EXPECT_EQ(row.at("status"), "pending");
}

// What the home screen's user-info load found is answered while its state lives, also once the
// screen has left.
TEST_F(HomeNoticesTest, AHomeScreenThatLeftStillAnswersItsLoadedUserInfo) {
  seedUser("Dr. Hals");
  showLoaded();
  // This local name hides the fixture's home inside the test: here it is the screen's state and
  // not its page.
  PatientListScreenState* home = state();
  const HomeUserInfo shown = runTask(home->noticeHostUserInfo());
  ASSERT_EQ(shown.greetingName, QStringLiteral("Dr. Hals"));

  home->dispose();
  // Asked again after dispose, the state must give the same three values as before and not an
  // empty user.
  const HomeUserInfo left = runTask(home->noticeHostUserInfo());
  EXPECT_EQ(left.greetingName, shown.greetingName);
  EXPECT_EQ(left.createdPatients, shown.createdPatients);
  EXPECT_EQ(left.isStudyCentre, shown.isStudyCentre);
}

// A proposal's casefile address in plain HTTP to another computer: the address and the card's
// warning show before anything is applied, and its plain HTTP is stored only when ticked.
TEST_F(HomeNoticesTest, AProposalsPlainHttpIsShownAndStoredOnlyWhenTicked) {
  seedUser("Dr. Hals");
  runTask(preferences.setBool(QStringLiteral("referral_milestone_seen_500"), true));
  seed("automation_config_proposals",
       Json{{"user_id", account.id},
            {"device_id", nullptr},
            {"config_type", "api_integration"},
            {"config_json",
             Json::parse(R"({"version":"2.0","apiIntegrationConfig":{"activeProvider":"duria",)"
                         R"("duria":{"baseUrl":"http://192.168.1.20:52773/api/duria",)"
                         R"("allowInsecureTransport":true}}})")},
            {"note", "Duria im Praxisnetz"},
            {"automation_mode", "api"},
            {"status", "pending"},
            {"created_at", "2026-02-01T08:00:00+00:00"}});
  showLoaded();
  clock.advance(HomeNotices::kProposalDelay);
  ASSERT_TRUE(opens("configProposalDialog"));
  EXPECT_EQ(text("proposalDetails"),
            QStringLiteral("01.02.2026  ·  Duria, http://192.168.1.20:52773/api/duria"));
  // The open dialog does not guarantee that the warning is already visible, so it is waited for by
  // itself.
  ASSERT_TRUE(waitUntil([&] { return item("proposalPlainHttp")->isVisible(); }));
  EXPECT_EQ(text("proposalPlainHttpAddress"),
            QStringLiteral("Unverschlüsselte Verbindung (HTTP) zu "
                           "http://192.168.1.20:52773/api/duria"));
  // The proposal's own document sets allowInsecureTransport to true, yet the box starts empty:
  // consent has to come from the user and not from the proposal.
  EXPECT_FALSE(item("proposalPlainHttpAllowed")->property("checked").toBool());
  test::saveScreenshot(window.get(), "home_proposal_plain_http");

  // Ticked with the keyboard, as a user would.
  activate();
  // The space key goes to the item that has the focus, so the box gets it first.
  item("proposalPlainHttpAllowed")->forceActiveFocus();
  QTest::keyClick(window.get(), Qt::Key_Space);
  // Accepting comes after the box reports its tick, as the stored value is meant to depend on it.
  ASSERT_TRUE(
      waitUntil([&] { return item("proposalPlainHttpAllowed")->property("checked").toBool(); }));
  click("proposalAccept");
  ASSERT_TRUE(waitUntil([&] { return !popupOpen("configProposalDialog"); }));
  // Read back from the preferences and not from the dialog, so it shows what was really stored.
  const auto stored = runTask(ApiIntegrationConfiguration::load(preferences));
  ASSERT_TRUE(stored && stored->duria);
  EXPECT_TRUE(stored->duria->allowInsecureTransport);
  EXPECT_EQ(rows("automation_config_proposals").at(0).at("status"), "applied");
}

// While an accepted proposal is applied, its button is disabled and shows its progress.
TEST_F(HomeNoticesTest, TheAcceptButtonShowsItsProgressWhileTheProposalIsApplied) {
  seedUser("Dr. Hals");
  runTask(preferences.setBool(QStringLiteral("referral_milestone_seen_500"), true));
  seedProposal("Neue GDT-Ordner", "2026-02-01T08:00:00+00:00");
  // The extra 1.5 seconds on the resolving call keep the proposal in progress long enough to be
  // seen; otherwise the busy state could pass between two looks.
  devstack.control("POST", "/faults",
                   Json{{"path", "/rest/v1/rpc/resolve_config_proposal"}, {"latency_ms", 1500}});
  showLoaded();
  clock.advance(HomeNotices::kProposalDelay);
  ASSERT_TRUE(opens("configProposalDialog"));
  EXPECT_FALSE(item("proposalAcceptBusy")->isVisible());

  click("proposalAccept");
  ASSERT_TRUE(waitUntil([&] { return item("proposalAcceptBusy")->isVisible(); }));
  EXPECT_FALSE(item("proposalAccept")->isEnabled());
  // Declining is blocked as well, so a proposal cannot get a second answer while the first is
  // under way.
  EXPECT_FALSE(item("proposalDecline")->isEnabled());
  EXPECT_TRUE(waitUntil([&] { return !popupOpen("configProposalDialog"); }));
  EXPECT_EQ(rows("automation_config_proposals").at(0).at("status"), "applied");
}

TEST_F(HomeNoticesTest, ThePracticeSystemsDefaultsComeFirstThenTheStartupBackup) {
  // Seeded by hand because the row needs a pvs. "Medistar" leads to the mode "native" and the
  // pattern set "C".
  devstack.control("POST", "/rows",
                   Json{{"table", "users"},
                        {"on_conflict", "user_id"},
                        {"rows", Json::array({Json{{"user_id", account.id},
                                                   {"username", "Dr. Hals"},
                                                   {"api_key", test::kApiKey},
                                                   {"pvs", "Medistar"}}})}});
  test::LogCapture logs;
  showLoaded();
  ASSERT_TRUE(waitUntil([&] {
    return runTask(preferences.getString(kWindowTitlePatternSetKey)) == QStringLiteral("C");
  }));
  EXPECT_EQ(runTask(preferences.getString(HotkeyPreferences::kAutomationModeKey)),
            QStringLiteral("native"));
  // Looked at before the clock moves: the defaults are stored by now, but the backup has not yet
  // reported anything about a native configuration.
  EXPECT_FALSE(logs.contains("[AUTO_BACKUP] No local native config"));
  // Ten seconds on the manual clock bring the backup, and its line about the missing cdp
  // configuration shows that it ran.
  clock.advance(10s);
  EXPECT_TRUE(waitUntil([&] { return logs.contains("[AUTO_BACKUP] No local cdp config"); }));
}

// The practice system's defaults answer after the home screen has gone: that screen starts no
// backup, and the next home screen runs it.
TEST_F(HomeNoticesTest, AHomeScreenLeftBeforeTheDefaultsAnswerLeavesTheStartupBackupToTheNext) {
  seedUser("Dr. Hals");
  // The first two reads of the users table are answered a second late and with an error, which
  // leaves time to leave the screen. After those two the fault is used up, so later reads go
  // through.
  devstack.control("POST", "/faults",
                   Json{{"method", "GET"},
                        {"path", "/rest/v1/users"},
                        {"latency_ms", 1000},
                        {"status", 400},
                        {"times", 2}});
  test::LogCapture logs;
  // show is used here and not showLoaded, because the screen has to be left while its reads are
  // still unanswered.
  show();
  navigator.replaceAll(QStringLiteral("/login"));
  ASSERT_TRUE(waitForRoute("/login"));
  // This line is the sign that the defaults have ended, by now with the login screen on top.
  ASSERT_TRUE(waitUntil([&] { return logs.contains("Error reading the user's practice system"); }));
  settle();
  // The same ten seconds that bring the backup in the test above pass here without a home screen,
  // and no backup line may appear.
  clock.advance(10s);
  settle();
  EXPECT_FALSE(logs.contains("[AUTO_BACKUP]"));

  navigator.replaceAll(QStringLiteral("/home"));
  ASSERT_TRUE(waitForRoute("/home"));
  ASSERT_TRUE(waitUntil([&] { return namesSettled(); }));
  settle();
  // The backup now runs, so the screen that left early has not used up the run's startup backup.
  clock.advance(10s);
  EXPECT_TRUE(waitUntil([&] { return logs.contains("[AUTO_BACKUP] No local cdp config"); }));
}

}  // namespace
}  // namespace tirva
