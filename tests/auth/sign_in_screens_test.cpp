/*
 * Drives the login, registration and password reset screens through the real window and checks
 * what the user sees, which route follows and what reaches the devstack. Tests set up an account
 * if they need one, show the login page, fill fields by object name, press buttons or keys, and
 * then wait for a route or a property, because sign-in runs asynchronously on the event loop. Item
 * lookups go through the page on top of the stack, so a test must wait for the new route before it
 * touches that page's fields. Request counts and the secure store confirm the effects behind the
 * screen.
 */
#include "tests/auth/screen_fixture.h"

#include "app/platform/base/crypto.h"

#include "tests/support/log_capture.h"

namespace tirva {
namespace {

const QString kEmail = QStringLiteral("aerztin@praxis.example");

using LoginScreenTest = test::ScreenFixture;

// Filtering on the grant_type query parameter keeps the count to password sign-ins, so token
// requests with another grant on the same path don't disturb the expected numbers.
int signInRequests(test::HostedDevstack& devstack) {
  return devstack.countRequests("POST", QStringLiteral("/auth/v1/token"),
                                QStringLiteral("grant_type"), QStringLiteral("password"));
}

TEST_F(LoginScreenTest, AWrongPasswordShowsTheGermanInvalidCredentialsText) {
  createAccount(kEmail, 0);
  show("/login");
  // Declared once the page is up and before the click, so that the sign-in attempt falls within
  // the capture.
  test::LogCapture logs;
  type("emailField", kEmail);
  type("passwordField", "falsch");
  click("loginButton");
  ASSERT_TRUE(test::waitUntil([&] { return !text("errorMessage").isEmpty(); }));
  EXPECT_EQ(text("errorMessage"), QStringLiteral("E-Mail oder Passwort ist falsch"));
  // The error text alone doesn't show that the form is usable again; the busy flag must have
  // dropped too.
  EXPECT_FALSE(screenState()->property("isLoading").toBool());
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/login"));
  EXPECT_EQ(text("emailField"), kEmail);  // the typed values stay
  // One line tells the failure, with the backend's status; neither e-mail nor password.
  const QStringList failures = logs.lines().filter("Invalid login credentials");
  // ASSERT rather than EXPECT, because first() below needs a non-empty list.
  ASSERT_EQ(failures.size(), 1) << failures.join('\n').toStdString();
  EXPECT_TRUE(failures.first().startsWith("Login Error: "));
  EXPECT_TRUE(failures.first().contains("400"));
  EXPECT_FALSE(logs.contains(kEmail));
  EXPECT_FALSE(logs.contains("falsch"));
}

// The messages are read straight after the click, with no wait, so this test also requires
// validation to finish within the click handler.
TEST_F(LoginScreenTest, InvalidInputSendsNothing) {
  show("/login");
  struct Case {
    QString email, password, emailError, passwordError;
  };
  const QList<Case> cases = {
      {"", "x", "E-Mail ist erforderlich", ""},
      {"keine-adresse", "x", "E-Mail oder Passwort ist falsch", ""},
      {"a@praxis.example ", "x", "E-Mail oder Passwort ist falsch", ""},  // checked as typed
      {"a@praxis.1x", "x", "E-Mail oder Passwort ist falsch", ""},
      {kEmail, "", "", "Passwort ist erforderlich"},
  };
  for (const Case& c : cases) {
    type("emailField", c.email);
    type("passwordField", c.password);
    click("loginButton");
    EXPECT_EQ(text("emailError"), c.emailError) << c.email.toStdString();
    EXPECT_EQ(text("passwordError"), c.passwordError) << c.email.toStdString();
  }
  // Counted once after the loop, so it covers the submits of all the rows together.
  EXPECT_EQ(signInRequests(devstack), 0);
}

TEST_F(LoginScreenTest,
       WithoutFactorsTheUserLandsOnEnrolmentWithTheHashStoredAndCategoriesReloaded) {
  createAccount(kEmail, 0);
  show("/login");
  test::LogCapture logs;
  type("emailField", kEmail);
  type("passwordField", kPassword);
  click("loginButton");
  // Follows the first click without waiting, while that sign-in is still pending; the request
  // count of 1 below is what proves it was ignored.
  click("loginButton");  // a second press while busy does nothing
  ASSERT_TRUE(waitForRoute("/mfa-setup"));
  EXPECT_EQ(signInRequests(devstack), 1);
  // The store holds the SHA-256 hex of the password, not the password itself. runTask waits for
  // the asynchronous read.
  EXPECT_EQ(test::runTask(store.read(AuthService::kUserPasswordKey)), sha256Hex(kPassword));
  // The fixture's reload hook does nothing but raise this counter, so 1 means that the login ran
  // the hook exactly once.
  EXPECT_EQ(categoryReloads, 1);
  EXPECT_TRUE(logs.contains("[LoginScreen] Loading category configurations after login"));
  EXPECT_FALSE(logs.contains(kPassword));
}

// createAccount names its factors from 1 upwards, so the single factor here is "Gerät 1". With
// nothing to choose from, the route arguments carry no allFactors and the switch button stays
// hidden.
TEST_F(LoginScreenTest, OneVerifiedFactorLeadsToVerificationWithoutAChoice) {
  createAccount(kEmail, 1);
  show("/login");
  type("emailField", kEmail);
  type("passwordField", kPassword);
  click("loginButton");
  ASSERT_TRUE(waitForRoute("/mfa"));
  const QVariantMap arguments = navigator.current()->arguments.toMap();
  EXPECT_EQ(arguments.value("factorName").toString(), QStringLiteral("Gerät 1"));
  EXPECT_FALSE(arguments.contains("allFactors"));
  EXPECT_FALSE(visible("switchDeviceButton"));
  EXPECT_EQ(text("verifyingWith"), QStringLiteral("Verifizierung mit: Gerät 1"));
}

TEST_F(LoginScreenTest, TwoFactorsOpenTheChooserThenVerificationWithBoth) {
  createAccount(kEmail, 2);
  // Escape is sent as a real key press further down, so the window needs the keyboard focus.
  showActive("/login");
  type("emailField", kEmail);
  type("passwordField", kPassword);
  click("loginButton");
  QObject* chooser = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    // The chooser is a popup, not an item in the page's visual tree, so it is looked up as a
    // QObject among the page's children. The pointer is kept for the second opening, which works
    // because cancelling stays on this login page.
    chooser = page()->findChild<QObject*>("factorChooser");
    return chooser && chooser->property("opened").toBool();
  }));
  test::saveScreenshot(window.get(), "login_device_chooser");

  // Cancelling (Escape) leaves the user here with the button enabled again.
  press(Qt::Key_Escape);
  // Wait for the busy flag to drop before clicking again: a press during a running sign-in is
  // ignored, and the chooser would then not reopen.
  ASSERT_TRUE(test::waitUntil([&] { return !screenState()->property("isLoading").toBool(); }));
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/login"));

  click("loginButton");
  ASSERT_TRUE(test::waitUntil([&] { return chooser->property("opened").toBool(); }));
  QQuickItem* second = nullptr;
  // The entries may appear later than the popup's opened flag, hence a second wait. Their names
  // count from 0, so "factorChoice:1" is the second factor, "Gerät 2".
  ASSERT_TRUE(test::waitUntil([&] {
    second = windowItem("factorChoice:1");
    return second != nullptr;
  }));
  QMetaObject::invokeMethod(second, "clicked");
  ASSERT_TRUE(waitForRoute("/mfa"));
  const QVariantMap arguments = navigator.current()->arguments.toMap();
  EXPECT_EQ(arguments.value("factorName").toString(), QStringLiteral("Gerät 2"));
  EXPECT_EQ(arguments.value("allFactors").toList().size(), 2);
  EXPECT_TRUE(visible("switchDeviceButton"));
}

TEST_F(LoginScreenTest, TheChosenLanguageIsStoredAndAppliesAtOnce) {
  show("/login");
  EXPECT_EQ(text("forgotPasswordButton"), QStringLiteral("Passwort vergessen?"));
  test::saveScreenshot(window.get(), "login");
  services.setLanguage("fr");
  // The switch completes asynchronously; the stored preference and the texts are checked once the
  // new language is in effect.
  ASSERT_TRUE(test::waitUntil([&] { return language->language() == "fr"; }));
  EXPECT_EQ(test::runTask(preferences.getString(LanguageState::kPreferenceKey)),
            QStringLiteral("fr"));
  EXPECT_EQ(text("languageMenuButton"), QStringLiteral("Français"));
  EXPECT_EQ(test::findItem(page(), "appBarTitle")->property("text").toString(),
            QStringLiteral("Se connecter"));
  EXPECT_EQ(text("forgotPasswordButton"), QStringLiteral("Mot de passe oublié ?"));
  EXPECT_EQ(text("loginButton"), QStringLiteral("SE CONNECTER"));
  // Field messages are keys too: one shown before the switch follows it.
  services.setLanguage("de");
  ASSERT_TRUE(test::waitUntil([&] { return language->language() == "de"; }));
  // Both fields are still empty, so this click fails validation and puts up the message that the
  // next language switch has to translate.
  click("loginButton");
  EXPECT_EQ(text("emailError"), QStringLiteral("E-Mail ist erforderlich"));
  services.setLanguage("fr");
  ASSERT_TRUE(test::waitUntil([&] { return language->language() == "fr"; }));
  EXPECT_EQ(text("emailError"), QStringLiteral("L'e-mail est obligatoire"));
}

TEST_F(LoginScreenTest, TheSignInScreensDrawTheirIconsFromTheIconSet) {
  show("/login");
  click("languageMenuButton");
  QObject* menu = page()->findChild<QObject*>("languageMenu");
  ASSERT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }));
  expectOnlyIconsOfTheSet();
  // Closes the menu before the loop goes on to the buttons of the login page itself.
  QMetaObject::invokeMethod(menu, "close");

  for (const QString& button :
       {QStringLiteral("registerButton"), QStringLiteral("forgotPasswordButton")}) {
    click(button);
    // The two buttons lead to different routes, so the wait is for leaving the login page. The pop
    // below brings back the page that holds the next button.
    ASSERT_TRUE(test::waitUntil([&] { return page()->objectName() != "page:/login"; }));
    expectOnlyIconsOfTheSet(button);
    navigator.pop();
    ASSERT_TRUE(waitForRoute("/login"));
  }
}

// The eye button sits in the field, centred on its text line.
TEST_F(LoginScreenTest, ThePasswordToggleSitsOnTheFieldsTextLine) {
  show("/login");
  QQuickItem* field = item("passwordField");
  QQuickItem* toggle = item("passwordVisibility");
  type("passwordField", "geheim");
  // The cursor rectangle marks where the text line really is. Both centres are mapped to scene
  // coordinates because the field and the button each have their own local system; a difference of
  // up to 3 units is accepted.
  const QRectF cursor = field->property("cursorRectangle").toRectF();
  const QPointF cursorCentre = field->mapToScene(cursor.center());
  const QPointF toggleCentre = toggle->mapToScene(QPointF(toggle->width(), toggle->height()) / 2);
  EXPECT_NEAR(toggleCentre.y(), cursorCentre.y(), 3);
  const QRectF fieldRect = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
  EXPECT_TRUE(fieldRect.contains(toggleCentre));

  EXPECT_EQ(field->property("echoMode").toInt(), 2);  // TextInput.Password
  click("passwordVisibility");
  EXPECT_EQ(field->property("echoMode").toInt(), 0);  // TextInput.Normal
  EXPECT_EQ(text("passwordField"), QStringLiteral("geheim"));
}

// Lets table-driven tests treat the three forms alike: an empty button name stands for the login
// form, for which opening and going back do nothing.
class SignInFormTest : public test::ScreenFixture {
protected:
  // The form that the login screen's `button` opens; none: the login form itself.
  void openFromLogin(const QString& button) {
    if (button.isEmpty()) return;
    click(button);
    // ASSERT_TRUE leaves the function with a plain return, so helpers that use it must return
    // void.
    ASSERT_TRUE(test::waitUntil([&] { return page()->objectName() != "page:/login"; }));
  }
  void backToLogin(const QString& button) {
    if (button.isEmpty()) return;
    navigator.pop();
    ASSERT_TRUE(waitForRoute("/login"));
  }
};

TEST_F(SignInFormTest, EachFormOpensWithTheEmailFocusedAndTabFollowsTheForm) {
  struct Case {
    QString button;
    QStringList order;
  };
  const QList<Case> cases = {
      {"",
       {"emailField", "passwordField", "loginButton", "forgotPasswordButton", "registerButton"}},
      {"registerButton",
       {"emailField", "confirmEmailField", "passwordField", "confirmPasswordField",
        "registerSubmit", "backToLogin"}},
      {"forgotPasswordButton", {"emailField", "sendResetLink", "backToLogin"}},
  };
  showActive("/login");
  for (const Case& c : cases) {
    openFromLogin(c.button);
    // The starting focus has to settle first, since each Tab moves on from wherever the focus is.
    ASSERT_TRUE(test::waitUntil([&] { return focused() == c.order.first(); }))
        << c.button.toStdString() << ": focus on " << focused().toStdString();
    QStringList order{focused()};
    // The first name is already recorded, so the login form with its five names takes four Tabs.
    // Comparing whole lists makes a failure show the complete order that was found.
    for (qsizetype i = 1; i < c.order.size(); ++i) {
      press(Qt::Key_Tab);
      order.append(focused());
    }
    EXPECT_EQ(order, c.order) << c.button.toStdString();
    backToLogin(c.button);
  }
}

TEST_F(SignInFormTest, EnterInAFieldOrOnTheButtonSubmitsTheForm) {
  createAccount(kEmail, 0);
  showActive("/login");
  type("emailField", kEmail);
  type("passwordField", "falsch");
  // type() sets the text without moving the focus, so the field has to be focused before the key
  // press.
  item("passwordField")->forceActiveFocus();
  press(Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return !text("errorMessage").isEmpty(); }));
  EXPECT_EQ(signInRequests(devstack), 1);
  type("passwordField", kPassword);
  item("loginButton")->forceActiveFocus();
  // Qt::Key_Enter is the keypad key and Qt::Key_Return the main one; between them the two submits
  // cover both.
  press(Qt::Key_Enter);
  EXPECT_TRUE(waitForRoute("/mfa-setup"));
}

TEST_F(SignInFormTest, EnterSubmitsTheRegistrationFromItsLastField) {
  showActive("/login");
  openFromLogin("registerButton");
  type("emailField", kEmail);
  type("confirmEmailField", kEmail);
  type("passwordField", kPassword);
  type("confirmPasswordField", kPassword);
  item("confirmPasswordField")->forceActiveFocus();
  press(Qt::Key_Return);
  EXPECT_TRUE(waitForRoute("/mfa-setup"));
}

TEST_F(SignInFormTest, EnterOnTheResetButtonSendsTheLink) {
  createAccount(kEmail, 0);
  showActive("/login");
  openFromLogin("forgotPasswordButton");
  type("emailField", kEmail);
  item("sendResetLink")->forceActiveFocus();
  press(Qt::Key_Return);
  EXPECT_TRUE(test::waitUntil([&] { return visible("resetSent"); }));
}

// A message under a field goes as soon as the field changes, not at the next submit.
TEST_F(SignInFormTest, AFieldsErrorClearsWhenItsValueChanges) {
  struct Case {
    QString button, submit, field, error;
  };
  const QList<Case> cases = {
      {"", "loginButton", "emailField", "emailError"},
      {"", "loginButton", "passwordField", "passwordError"},
      {"registerButton", "registerSubmit", "emailField", "emailError"},
      {"registerButton", "registerSubmit", "confirmEmailField", "confirmEmailError"},
      {"registerButton", "registerSubmit", "passwordField", "passwordError"},
      {"forgotPasswordButton", "sendResetLink", "emailField", "emailError"},
  };
  show("/login");
  for (const Case& c : cases) {
    openFromLogin(c.button);
    type(c.field, "");
    click(c.submit);
    ASSERT_FALSE(text(c.error).isEmpty()) << c.error.toStdString();
    // A single "a" is still too short for a registration password, which needs 8 characters. The
    // message must go because of the edit, not because the value has become valid.
    type(c.field, "a");
    EXPECT_TRUE(text(c.error).isEmpty()) << c.button.toStdString() << " " << c.field.toStdString();
    EXPECT_FALSE(visible(c.error));
    backToLogin(c.button);
  }
  EXPECT_EQ(signInRequests(devstack), 0);
}

TEST_F(SignInFormTest, ChangingEitherHalfOfAConfirmationPairClearsItsMismatch) {
  show("/login");
  openFromLogin("registerButton");
  type("passwordField", kPassword);
  type("confirmPasswordField", "anders");
  click("registerSubmit");
  EXPECT_EQ(text("confirmPasswordError"), QStringLiteral("Passwörter stimmen nicht überein"));
  // Edits the first field while the message stands under the second, so clearing must work across
  // the pair.
  type("passwordField", "anders");
  EXPECT_TRUE(text("confirmPasswordError").isEmpty());
}

class RegistrationScreenTest : public test::ScreenFixture {
protected:
  // Returns right after the submit, without waiting for its outcome: the callers wait for
  // different routes depending on the devstack's settings.
  void registerFromLogin() {
    show("/login");
    click("registerButton");
    ASSERT_TRUE(waitForRoute("/register"));
    type("emailField", kEmail);
    type("confirmEmailField", kEmail);
    type("passwordField", kPassword);
    type("confirmPasswordField", kPassword);
    click("registerSubmit");
  }
};

TEST_F(RegistrationScreenTest, MismatchedConfirmationsSendNothing) {
  show("/login");
  click("registerButton");
  ASSERT_TRUE(waitForRoute("/register"));
  type("emailField", kEmail);
  // Differs from kEmail just in the capital "A", so the comparison must be case-sensitive. The
  // passwords have 7 characters and also differ, and one submit must show all three messages at
  // once.
  type("confirmEmailField", "Aerztin@praxis.example");
  type("passwordField", "1234567");
  type("confirmPasswordField", "1234568");
  click("registerSubmit");
  EXPECT_EQ(text("confirmEmailError"), QStringLiteral("E-Mail-Adressen stimmen nicht überein"));
  EXPECT_EQ(text("passwordError"), QStringLiteral("Passwort muss mindestens 8 Zeichen lang sein"));
  EXPECT_EQ(text("confirmPasswordError"), QStringLiteral("Passwörter stimmen nicht überein"));
  EXPECT_EQ(devstack.countRequests("POST", QStringLiteral("/auth/v1/signup")), 0);
}

TEST_F(RegistrationScreenTest, WithConfirmationRequiredTheToastShowsAndLoginReturns) {
  // Must come before the registration, whose answer depends on this setting.
  devstack.control("POST", "/settings", Json{{"email_confirmation_required", true}});
  registerFromLogin();
  ASSERT_TRUE(waitForRoute("/login"));
  // A depth of 1 shows that the registration page is gone from the stack and no second login page
  // was pushed on top.
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(test::runTask(store.read(AuthService::kUserPasswordKey)), sha256Hex(kPassword));
  // Searched from the window's root, because the toast need not belong to the page on top.
  QQuickItem* toast = windowItem("toastTitle");
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->property("text").toString(),
            QStringLiteral("Registrierung erfolgreich! Sie können sich jetzt anmelden."));
}

TEST_F(RegistrationScreenTest, AnImmediateSessionLeadsToEnrolment) {
  registerFromLogin();
  ASSERT_TRUE(waitForRoute("/mfa-setup"));
}

using PasswordResetScreenTest = test::ScreenFixture;

TEST_F(PasswordResetScreenTest, ASentLinkShowsTheSuccessViewAndAFailureKeepsTheForm) {
  createAccount(kEmail, 0);
  show("/login");
  click("forgotPasswordButton");
  ASSERT_TRUE(waitForRoute("/forgot-password"));
  type("emailField", "kaputt");
  click("sendResetLink");
  EXPECT_EQ(text("emailError"), QStringLiteral("Geben Sie eine gültige E-Mail-Adresse ein"));

  // Fails one request with status 500. The second click below sends the same address again without
  // retyping it and gets through, which shows that the form survived the failure.
  devstack.failRequests("POST", QStringLiteral("/auth/v1/recover"), 500, Json::object(), 1);
  type("emailField", kEmail);
  click("sendResetLink");
  ASSERT_TRUE(test::waitUntil([&] { return !text("errorMessage").isEmpty(); }));
  EXPECT_TRUE(visible("resetForm"));

  click("sendResetLink");
  ASSERT_TRUE(test::waitUntil([&] { return visible("resetSent"); }));
  EXPECT_FALSE(visible("resetForm"));
  click("resetBackToLogin");
  EXPECT_TRUE(waitForRoute("/login"));
}

}  // namespace
}  // namespace tirva
