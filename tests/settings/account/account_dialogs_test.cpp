// The account dialogs of the settings page: deleting the account with its typed confirmation,
// and the minutes after which a sent patient is deleted.
#include "app/config/hotkey_preferences.h"
#include "app/platform/base/errors.h"

#include "tests/settings/settings_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tirva {
namespace {

using test::findWindowItem;
using test::runTask;
using test::waitUntil;

// The expected text, compared character by character; the tests derive their near misses from it.
const QString kPhrase = QStringLiteral("Konto von aerztin@praxis.example dauerhaft löschen");

class AccountDialogsTest : public test::SettingsFixture {
protected:
  // The base has to set up first, since it provides the account. The two secrets give the later
  // tests something to find: gone after a deletion, untouched after a failed one.
  void SetUp() override {
    SettingsFixture::SetUp();
    runTask(account.store.write(AuthService::kUserPasswordKey, QStringLiteral("hash")));
    runTask(account.store.write(AuthService::kUserApiKeyKey, QStringLiteral("key")));
  }

  // Warning, then the typed confirmation, reached with the keyboard.
  void openConfirmation() {
    // Needs show() before it. Each step waits for its dialog, because a key pressed too early
    // would go to whatever has the focus then.
    item(QStringLiteral("deleteAccountEntry"))->forceActiveFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForDialog(QStringLiteral("deleteAccountWarning")));
    click(QStringLiteral("deleteWarningProceed"));
    ASSERT_TRUE(waitForDialog(QStringLiteral("deleteAccountConfirm")));
    // The phrase field has to hold the focus already, since the tests type straight away without
    // clicking into it.
    ASSERT_EQ(focusedName(), QStringLiteral("deletePhraseField"));
  }
  QString typed() const { return text(QStringLiteral("deletePhraseField")); }
  // Works on the focused item, so the phrase field has to have the focus.
  void clearTyped() {
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    ASSERT_TRUE(typed().isEmpty());
  }
  void openExpiry() {
    // The toggle would close a section that is already open, and one test opens this dialog twice.
    if (!visible(QStringLiteral("advancedBody"))) click(QStringLiteral("advancedToggle"));
    click(QStringLiteral("expiryEntry"));
    // Waits for the focus as well as for the field, because the tests type right after this
    // returns.
    ASSERT_TRUE(waitUntil([&] {
      QQuickItem* field = findWindowItem(window.get(), QStringLiteral("expiryMinutesField"));
      return field && field->isVisible() && field->hasActiveFocus();
    }));
  }
  // Looks for the field's existence, not its visibility: the dialog counts as closed once its
  // content has left the window.
  bool expiryOpen() const {
    return findWindowItem(window.get(), QStringLiteral("expiryMinutesField")) != nullptr;
  }
};

TEST_F(AccountDialogsTest, TheFinalButtonWaitsForTheExactPhraseWhichCannotBePasted) {
  show();
  openConfirmation();
  EXPECT_EQ(text(QStringLiteral("deletePhrase")), kPhrase);
  EXPECT_FALSE(enabled(QStringLiteral("deleteConfirmFinal")));
  screenshot(QStringLiteral("settings_delete_confirmation"));

  // Wrong case, a leading space, a trailing space and one character missing: the comparison
  // neither trims nor ignores case.
  const QString nearMisses[] = {kPhrase.toUpper(), QLatin1Char(' ') + kPhrase,
                                kPhrase + QLatin1Char(' '), kPhrase.chopped(1)};
  for (const QString& attempt : nearMisses) {
    typeKeys(attempt);
    EXPECT_EQ(typed(), attempt);
    EXPECT_FALSE(enabled(QStringLiteral("deleteConfirmFinal"))) << attempt.toStdString();
    // Return is the other way to submit, so it has to be as ineffective as the disabled button.
    press(Qt::Key_Return);
    EXPECT_TRUE(dialogOpen(QStringLiteral("deleteAccountConfirm")));
    clearTyped();
  }

  QGuiApplication::clipboard()->setText(kPhrase);
  // Without the phrase really on the clipboard, an empty field after pasting would prove nothing.
  ASSERT_EQ(QGuiApplication::clipboard()->text(), kPhrase);
  press(Qt::Key_V, Qt::ControlModifier);
  // The second common paste shortcut, which a block on Ctrl+V alone would let through.
  press(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_TRUE(typed().isEmpty());
  EXPECT_FALSE(enabled(QStringLiteral("deleteConfirmFinal")));

  typeKeys(kPhrase);
  EXPECT_TRUE(enabled(QStringLiteral("deleteConfirmFinal")));
  // Leaves at the last moment, with the button already enabled: no request may have been sent and
  // the session stays.
  press(Qt::Key_Escape);
  ASSERT_TRUE(waitForDialog(QStringLiteral("deleteAccountConfirm"), false));
  EXPECT_EQ(devstack.countRequests("POST", QStringLiteral("/rest/v1/rpc/delete_current_user")), 0);
  EXPECT_TRUE(auth.currentSession());
}

TEST_F(AccountDialogsTest, DeletingTheAccountLeavesOnlyTheLoginPageAndNothingOfTheUser) {
  // Two preferences with different fates: the consent setting goes with the user, the language
  // stays with the computer.
  runTask(preferences.setBool(QStringLiteral("show_consent_checkbox"), true));
  runTask(preferences.setString(QStringLiteral("language"), QStringLiteral("de")));
  runTask(account.store.write(QStringLiteral("duria_password"), QStringLiteral("geheim")));
  show();
  openConfirmation();
  typeKeys(kPhrase);
  press(Qt::Key_Return);

  ASSERT_TRUE(waitForRoute(QStringLiteral("/login")));
  // The login page is the only one on the stack, so there is no way back to a page of the deleted
  // account.
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(devstack.countRequests("POST", QStringLiteral("/rest/v1/rpc/delete_current_user")), 1);
  EXPECT_FALSE(auth.currentSession());
  EXPECT_TRUE(account.store.keys().isEmpty()) << account.store.keys().join(", ").toStdString();
  EXPECT_EQ(runTask(preferences.keys()), QStringList{QStringLiteral("language")});
  EXPECT_TRUE(hasToast(QStringLiteral("success"), QStringLiteral("Ihr Konto wurde gelöscht.")));
  // The same credentials are refused afterwards, so the account is gone from the backend as well
  // and not just from this computer.
  EXPECT_THROW(runTask(auth.signIn(kEmail, test::kAccountPassword)), AuthError);
}

TEST_F(AccountDialogsTest, AFailedDeletionKeepsThePageAndEverythingLocalAndSaysWhy) {
  // Scripted before the dialogs open, so the deletion request meets the 503.
  devstack.failRequests("POST", QStringLiteral("/rest/v1/rpc/delete_current_user"), 503,
                        Json{{"message", "Wartung"}});
  show();
  openConfirmation();
  typeKeys(kPhrase);
  click(QStringLiteral("deleteConfirmFinal"));

  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts.first().kind, QStringLiteral("error"));
  EXPECT_TRUE(toasts.first().title.startsWith(QStringLiteral("Fehler beim Löschen des Kontos: ")))
      << testing::PrintToString(toasts.first());
  // The second argument asks for the dialog to be closed: the progress display may not stay behind
  // after a failure.
  EXPECT_TRUE(waitForDialog(QStringLiteral("deletingAccount"), false));
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/settings"));
  EXPECT_TRUE(auth.currentSession());
  EXPECT_EQ(runTask(account.store.read(AuthService::kUserPasswordKey)), QStringLiteral("hash"));
}

TEST_F(AccountDialogsTest, TheExpiryDialogExplainsWhileTypingAndStoresTheMinutes) {
  // 90 minutes are 90 / 60 = 1.5 hours, which the explanation has to show.
  runTask(HotkeyPreferences::savePostSendExpirationMinutes(preferences, 90));
  show();
  openExpiry();
  EXPECT_EQ(text(QStringLiteral("expiryMinutesField")), QStringLiteral("90"));
  EXPECT_TRUE(text(QStringLiteral("expiryExplanation")).startsWith("(1.5 Stunden - "));
  screenshot(QStringLiteral("settings_expiry_dialog"));

  press(Qt::Key_A, Qt::ControlModifier);
  // 2160 minutes are 2160 / 1440 = 1.5 days, so the explanation changes from hours to days.
  typeKeys(QStringLiteral("2160"));
  EXPECT_TRUE(text(QStringLiteral("expiryExplanation")).startsWith("(1.5 Tage - "));
  press(Qt::Key_A, Qt::ControlModifier);
  press(Qt::Key_Delete);
  // An empty field is explained as 5 minutes, and so is the 0 typed next. The "x" never reaches
  // the field.
  EXPECT_TRUE(text(QStringLiteral("expiryExplanation")).startsWith("(5 Minuten - "));
  typeKeys(QStringLiteral("0x"));
  EXPECT_EQ(text(QStringLiteral("expiryMinutesField")), QStringLiteral("0"));
  EXPECT_TRUE(text(QStringLiteral("expiryExplanation")).startsWith("(5 Minuten - "));

  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !expiryOpen(); }));
  // The stored value is the 5 that was explained, not the 0 that was typed.
  EXPECT_EQ(runTask(HotkeyPreferences::loadPostSendExpirationMinutes(preferences)), 5);

  openExpiry();
  EXPECT_EQ(text(QStringLiteral("expiryMinutesField")), QStringLiteral("5"));
  press(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !expiryOpen(); }));
}

TEST_F(AccountDialogsTest, AFailedExpirySaveKeepsTheDialogOpenAndSaysSo) {
  // Only writes to this key fail, so the page itself still loads normally.
  preferences.failingKeys = {QStringLiteral("post_send_expiration_minutes")};
  show();
  openExpiry();
  // Selects the old number, so that the typed digits replace it instead of being appended.
  press(Qt::Key_A, Qt::ControlModifier);
  typeKeys(QStringLiteral("720"));
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("expirySaveError")); }));
  EXPECT_TRUE(expiryOpen());
  EXPECT_EQ(text(QStringLiteral("expiryMinutesField")), QStringLiteral("720"));
  // Any further typing takes the error away, because it described an attempt with the previous
  // value.
  typeKeys(QStringLiteral("0"));
  EXPECT_FALSE(visible(QStringLiteral("expirySaveError")));
}

}  // namespace
}  // namespace tirva
