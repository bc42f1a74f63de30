// "/settings/icd-register" in the shell's window against the backend stand-in and the
// devstack: a register file uploaded, seeded and enabled, and the vocabulary it then gives.
#include "app/settings/icd_register/icd_register_screen_state.h"
#include "devstack/backend/icd_register_endpoint.h"

#include "tests/settings/settings_backend_screen.h"

#include <QFile>

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

// Drives the register page from a click or a direct call on its state object down to the request
// paths the endpoint records. A test opens the page, hands a file to uploadFile, waits until the
// state is no longer busy and compares lastInfo or lastError with the text expected. open() has to
// run first, because state() reads the screen now shown. Recorded requests and scripted answers
// belong to one test, since each test gets its own endpoint.
class IcdRegisterScreenTest : public test::SettingsBackendScreenFixture {
protected:
  void open() {
    show(QStringLiteral("/settings/icd-register"));
    EXPECT_EQ(focusedName(), QStringLiteral("icdRegisterPick"));
  }
  QObject* state() { return screenState(); }
  // The file as the open-file dialog hands it over.
  void upload(const QByteArray& contents) {
    const QString path = folder.filePath(QStringLiteral("register.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    // Written bytes may still sit in QFile's buffer; closing it puts them on disk before the state
    // reads the file.
    file.close();
    QMetaObject::invokeMethod(state(), "uploadFile", Q_ARG(QUrl, QUrl::fromLocalFile(path)));
    waitUntilIdle();
  }
  // Counts only if the action has set busy by the time this is called, since a false busy ends the
  // wait at once. A timeout leaves this helper alone, not the calling test.
  void waitUntilIdle() {
    ASSERT_TRUE(waitUntil([&] { return !state()->property("busy").toBool(); }));
    settle();
  }
  QString info() { return state()->property("lastInfo").toString(); }
  QString error() { return state()->property("lastError").toString(); }

  devstack::IcdRegisterEndpoint endpoint{server, sessionTokens()};
};

TEST_F(IcdRegisterScreenTest, AnUploadIsSeededAndEnabledAndTheRegisterReachesTheCodeFields) {
  open();
  EXPECT_FALSE(visible(QStringLiteral("icdRegisterStatusHeader")));
  // Two lines of code and description with no heading line, hence the 2 in both messages below.
  upload("H66.9;Mittelohrentzündung\nH93.1;Tinnitus beidseits\n");
  EXPECT_EQ(info(), QStringLiteral("2 Registerzeilen erkannt"));
  ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("icdRegisterStatusHeader")); }));
  EXPECT_EQ(text("icdRegisterUploadTitle0"), QStringLiteral("Hochgeladen"));

  // The same button carries the row through its steps: this click seeds the upload, the later one
  // enables it.
  clickWithMouse(QStringLiteral("icdRegisterAction0"));
  waitUntilIdle();
  EXPECT_EQ(info(), QStringLiteral("Einträge erstellt (2)"));
  ASSERT_TRUE(waitUntil(
      [&] { return text("icdRegisterUploadTitle0") == QStringLiteral("Einträge erstellt"); }));

  // What the backend stores for the user when it enables the register.
  devstack.control(
      "POST", "/rows",
      Json{{"table", "users"},
           {"on_conflict", "user_id"},
           {"rows", Json::array({Json{{"user_id", account.id}, {"icd_row_strict", true}}})}});
  // Holds the same two codes as the uploaded file. Both rows must be stored before the next click,
  // because the catalogs are asked for the active register right after it.
  devstack.control(
      "POST", "/rows",
      Json{{"table", "user_report_categories"},
           {"rows", Json::array({Json{{"user_id", account.id},
                                      {"category_key", "icd"},
                                      {"display_name", "ICD-10"},
                                      {"system_prompt", "Nur aus dem Register:\n$code_catalog"},
                                      {"code_catalog", Json::parse(R"([
                                          {"code": "H66.9", "description": "Mittelohrentzündung"},
                                          {"code": "H93.1", "description": "Tinnitus beidseits"}])")}}})}});
  clickWithMouse(QStringLiteral("icdRegisterAction0"));
  waitUntilIdle();
  EXPECT_EQ(error(), QString());
  // The part after the dash is the backend's own answer to the enable call.
  EXPECT_EQ(info(), QStringLiteral("Aktiviert - Register aktiv"));
  EXPECT_TRUE(catalogs.icdRegister().isActive());
  ASSERT_TRUE(
      waitUntil([&] { return text("icdRegisterUploadTitle0") == QStringLiteral("Aktiviert"); }));
  EXPECT_FALSE(item(QStringLiteral("icdRegisterAction0"))->isVisible());
}

TEST_F(IcdRegisterScreenTest, TheBackendsDetailIsShown) {
  open();
  endpoint.scriptNextAnswer({400, R"({"detail":"Spalte Code fehlt"})"});
  upload("kein Register");
  EXPECT_EQ(error(), QStringLiteral("Spalte Code fehlt"));
  EXPECT_EQ(text("icdRegisterError"), QStringLiteral("Spalte Code fehlt"));
  EXPECT_EQ(info(), QString());
}

TEST_F(IcdRegisterScreenTest, WithoutASessionNothingIsSent) {
  open();
  // Signing out after opening lets the page's first status call through, which is the one path
  // expected below.
  runTask(auth.signOut());
  upload("H66.9;Mittelohrentzündung\n");
  EXPECT_EQ(error(), QStringLiteral("Nicht angemeldet"));
  EXPECT_EQ(endpoint.requestPaths(), QStringList{QStringLiteral("/icd-register/status?limit=5")});
}

// Leaving the page while an upload waits for its call: the upload still reaches the backend,
// and what it answers reaches no page.
TEST_F(IcdRegisterScreenTest, AnUploadStillRunningWhenThePageClosesCompletes) {
  open();
  ASSERT_TRUE(waitUntil([&] { return endpoint.requestPaths().size() == 1; }));
  // Written out here because upload() waits for idle, which cannot come while the tokens are held.
  const QString path = folder.filePath(QStringLiteral("register.csv"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("H66.9;Mittelohrentzündung\n");
  file.close();
  heldTokens.hold();
  QMetaObject::invokeMethod(state(), "uploadFile", Q_ARG(QUrl, QUrl::fromLocalFile(path)));
  ASSERT_TRUE(waitUntil([&] { return heldTokens.waiting() == 1; }));

  // The pointer turns null when the state object is destroyed, so the token is released only after
  // the page is really gone.
  QPointer<QObject> closed(state());
  navigator.pop();
  ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));
  heldTokens.release();

  ASSERT_TRUE(waitUntil([&] { return endpoint.requestPaths().size() == 2; }));
  EXPECT_EQ(endpoint.requestPaths().last(), QStringLiteral("/icd-register"));
  EXPECT_TRUE(waitUntil([&] { return heldTokens.waiting() == 0; }));
}

TEST_F(IcdRegisterScreenTest, TheListIsPolledEveryThirtySecondsWhileShown) {
  open();
  ASSERT_TRUE(waitUntil([&] { return endpoint.requestPaths().size() == 1; }));
  // One second short of the interval must bring no second request; the next second completes it.
  clock.advance(IcdRegisterScreenState::kPollInterval - std::chrono::seconds(1));
  EXPECT_EQ(endpoint.requestPaths().size(), 1);
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(waitUntil([&] { return endpoint.requestPaths().size() == 2; }));
}

}  // namespace
}  // namespace tirva
