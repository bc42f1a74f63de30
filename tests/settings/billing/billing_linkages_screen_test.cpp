// "/settings/abrechnung" in the shell's window against the backend stand-in: the list with the
// service names, the search, and the editor's save, disable and revert.
#include "app/settings/billing/billing_linkage_service.h"
#include "devstack/backend/billing_linkages_endpoint.h"

#include "tests/settings/settings_backend_screen.h"

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

// Each test drives the page through the shell's window and then checks two sides: the page's state
// object for what the list holds, and the endpoint's recorded requests for what was sent.
class BillingLinkagesScreenTest : public test::SettingsBackendScreenFixture {
protected:
  void SetUp() override {
    SettingsBackendScreenFixture::SetUp();
    // Waits for the catalogue load to finish here, before any test shows the page, so no test
    // depends on how long that load takes.
    runTask(catalogs.ebm().ensureLoaded());
  }
  void open() {
    show(QStringLiteral("/settings/abrechnung"));
    // ASSERT macros return from the function they stand in, so these helpers must return void.
    // Only the end of loading is awaited, not its success, which lets the load-failure test use
    // open() too.
    ASSERT_TRUE(waitUntil([&] { return !state()->property("loading").toBool(); }));
    settle();
  }
  QObject* state() { return screenState(); }
  // Counts the entries in the page's state object, not the rows drawn in the window.
  int visibleCount() { return state()->property("visibleEntries").toList().size(); }
  // The editor of the first visible entry, opened with Enter from the list.
  void openFirstEditor() {
    // The dialog opens for whichever entry stands first, so tests narrow the list with search()
    // before calling this.
    item(QStringLiteral("billingEntries"))->forceActiveFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForDialog(QStringLiteral("billingEditorDialog")));
  }
  void search(const QString& query) {
    item(QStringLiteral("billingSearch"))->forceActiveFocus();
    typeKeys(query);
  }
  // The count is the total since the endpoint was built, including the page's first load, not the
  // number of new requests. A recorded request may still await its answer, so the loading and busy
  // flags must both be down as well.
  void waitForReload(std::size_t requests) {
    ASSERT_TRUE(waitUntil([&] {
      return endpoint.requests().size() >= requests && !state()->property("loading").toBool() &&
             !state()->property("busy").toBool();
    }));
    settle();
  }

  // Built together with the fixture object, so it exists before SetUp() runs. It keeps the
  // requests in order, and the tests pick them out by index.
  devstack::BillingLinkagesEndpoint endpoint{server, sessionTokens()};
};

TEST_F(BillingLinkagesScreenTest, TheSearchFindsAnEntryByItsRuleDescription) {
  open();
  EXPECT_EQ(focusedName(), QStringLiteral("billingSearch"));
  EXPECT_EQ(visibleCount(), 3);
  search(QStringLiteral("sinus"));
  ASSERT_EQ(visibleCount(), 1);
  EXPECT_EQ(state()->property("visibleEntries").toList()[0].toMap()[QStringLiteral("source")],
            QStringLiteral("global"));
  // Clearing must do both: bring back all three entries and empty the field itself.
  clickWithMouse(QStringLiteral("billingSearchClear"));
  EXPECT_EQ(visibleCount(), 3);
  EXPECT_EQ(text("billingSearch"), QString());
}

TEST_F(BillingLinkagesScreenTest, TheEditorRefusesASmallLetterAndSavesTheRules) {
  open();
  search(QStringLiteral("sinus"));
  openFirstEditor();
  item(QStringLiteral("billingRuleIcd0"))->forceActiveFocus();
  // Empties the field through its property, so the keys typed next are its whole text.
  item(QStringLiteral("billingRuleIcd0"))->setProperty("text", QString());
  typeKeys(QStringLiteral("j32.0"));
  press(Qt::Key_Return);
  EXPECT_EQ(text("billingEditorError"), QStringLiteral("Ungültiger ICD-Code: j32.0"));
  EXPECT_TRUE(dialogOpen(QStringLiteral("billingEditorDialog")));

  // The refusal leaves the focus and the typed text in place. The five backspaces remove exactly
  // the five characters of "j32.0", and the typing after them needs no new focus call.
  EXPECT_EQ(focusedName(), QStringLiteral("billingRuleIcd0"));
  for (int typed = 0; typed < 5; ++typed) press(Qt::Key_Backspace);
  // The trailing dot is accepted and must reach the request body unchanged.
  typeKeys(QStringLiteral("J32.0."));
  EXPECT_EQ(text("billingRuleIcd0"), QStringLiteral("J32.0."));
  // Adds a second rule row. The field names count from 0, so the new row's field is
  // billingRuleIcd1.
  clickWithMouse(QStringLiteral("billingRuleAdd"));
  item(QStringLiteral("billingRuleIcd1"))->forceActiveFocus();
  typeKeys(QStringLiteral("H90.0G"));
  press(Qt::Key_Return);
  ASSERT_TRUE(waitForDialog(QStringLiteral("billingEditorDialog"), false))
      << text("billingEditorError").toStdString();
  // Three requests: the page's first load at index 0, the PUT at index 1 and the reload at index
  // 2. Had the refused attempt sent anything, index 1 would hold "j32.0" instead of the corrected
  // code.
  waitForReload(3);
  const devstack::LinkageRequest& put = endpoint.requests()[1];
  EXPECT_EQ(put.method, QByteArray("PUT"));
  EXPECT_EQ(put.triggerCode, QStringLiteral("09313"));
  ASSERT_EQ(put.body["rules"].size(), 2u);
  EXPECT_EQ(put.body["rules"][0]["default_icd"], "J32.0.");
  EXPECT_EQ(put.body["rules"][1]["default_icd"], "H90.0G");
  EXPECT_TRUE(hasToast(QStringLiteral("success"), QStringLiteral("Änderung gespeichert")));
  // The entry came from "global" in the search test above; after the reload the saved rules make
  // it a "user" entry.
  EXPECT_EQ(state()->property("visibleEntries").toList()[0].toMap()[QStringLiteral("source")],
            QStringLiteral("user"));
}

TEST_F(BillingLinkagesScreenTest, RevertSendsADeleteAndANoContentAnswerIsAFailure) {
  // Switches the linkage off through the service, without the page, so the page opens on an entry
  // that has something to revert. This save is recorded by the endpoint as well.
  runTask(BillingLinkageService(
              clock, [this] { return auth.getValidToken(); }, [this] { return backendBase; })
              .save(QStringLiteral("09313"), {BillingLinkageRule::disabling()}));
  open();
  search(QStringLiteral("09313"));
  openFirstEditor();
  clickWithMouse(QStringLiteral("billingEditorRevert"));
  ASSERT_TRUE(waitForDialog(QStringLiteral("billingRevertDialog")));
  // Scripted only now, after the page has loaded, so that the DELETE takes this answer and not the
  // list load.
  endpoint.scriptNextAnswer({204, {}});
  // Taken right before the confirmation, so the DELETE is found at this index however many
  // requests the preparation made. The reload follows it even though the revert failed, hence
  // before + 2.
  const std::size_t before = endpoint.requests().size();
  press(Qt::Key_Return);
  ASSERT_TRUE(waitForDialog(QStringLiteral("billingEditorDialog"), false));
  waitForReload(before + 2);
  EXPECT_EQ(endpoint.requests()[before].method, QByteArray("DELETE"));
  EXPECT_TRUE(
      hasToast(QStringLiteral("error"), QStringLiteral("Zurücksetzen fehlgeschlagen (204)")));
  // The list shows the backend's state: still switched off.
  EXPECT_EQ(state()->property("visibleEntries").toList()[0].toMap()[QStringLiteral("source")],
            QStringLiteral("disabled"));
}

TEST_F(BillingLinkagesScreenTest, SwitchingALinkageOffSavesTheSingleDisabledRule) {
  open();
  search(QStringLiteral("09320"));
  openFirstEditor();
  // The editor opens with the focus on the switch, which is why Space alone turns the linkage off.
  EXPECT_EQ(focusedName(), QStringLiteral("billingEditorEnabled"));
  press(Qt::Key_Space);
  clickWithMouse(QStringLiteral("billingEditorSave"));
  waitForReload(3);
  // Compares the whole body as text: a single rule with its other fields empty or null and enabled
  // false, so nothing of the earlier rules is sent along.
  EXPECT_EQ(
      toJsonText(endpoint.requests()[1].body),
      QStringLiteral(R"({"rules":[{"satisfying_prefixes":[],"default_icd":null,)"
                     R"("default_description":null,"context_pattern":null,"enabled":false}]})"));
}

TEST_F(BillingLinkagesScreenTest, ALoadFailureShowsTheMessageAndRetries) {
  // Must come before open() so that the page's first load receives the 500. The script covers one
  // answer only, so the retry gets the normal list of three.
  endpoint.scriptNextAnswer({500, {}});
  open();
  EXPECT_EQ(text("loadErrorMessage"), QStringLiteral("Verknüpfungen nicht abrufbar (500)"));
  clickWithMouse(QStringLiteral("retryButton"));
  ASSERT_TRUE(waitUntil([&] { return visibleCount() == 3; }));
}

}  // namespace
}  // namespace tirva
