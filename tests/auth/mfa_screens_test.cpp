/*
 * Drives the second-factor screens in a window against a devstack: entering a code at "/mfa", and
 * enrolling or removing factors at "/mfa-setup". A test creates an account, signs in, opens the
 * route, acts through keys, clicks or the screen state's methods, and waits until the page or the
 * route shows the outcome. Request counts tell how often a code was really sent, and
 * auth.listFactors() tells what the server holds, whatever the page displays. One test without a
 * window covers the conversion of an SVG QR code into a PNG data URI.
 */
#include "tests/auth/screen_fixture.h"

#include "app/auth/mfa_manage_screen_state.h"

#include "tests/support/log_capture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

namespace tirva {
namespace {

const QString kMfaEmail = QStringLiteral("arzt@praxis.example");
// What a wrong code shows: the general failure text with the hosted project's reason.
const QString kWrongCodeText = QStringLiteral(
    "Ein unerwarteter Fehler ist aufgetreten. Bitte versuchen Sie es erneut.: Invalid TOTP code "
    "entered");

class MfaVerifyScreenTest : public test::ScreenFixture {
protected:
  // Signs in with password (aal1) and opens "/mfa" for the account's only factor.
  void openVerification() {
    // The second argument is the number of factors the account gets; their secrets come back, so
    // that tests can compute valid codes.
    secrets = createAccount(kMfaEmail, 1);
    test::runTask(auth.signIn(kMfaEmail, kPassword));
    factorId = test::runTask(auth.listFactors()).front().id;
    enrolmentRequests = devstack.countRequests("POST", "/auth/v1/factors/" + factorId + "/verify");
    showActive("/mfa", QVariantMap{{"factorId", factorId}, {"factorName", "Gerät 1"}});
    // Typed keys go to the focused item, so typing before digit0 has the focus would lose digits.
    ASSERT_TRUE(test::waitUntil([&] { return item("digit0")->hasActiveFocus(); }));
  }
  // The current code with its last digit changed.
  QString wrongCode() const {
    // Changing one digit keeps the form of a code, so it is sent to the server and refused there.
    // 123456 becomes 123450, and 123450 becomes 123451: the result differs from the current code
    // in either case.
    QString code = test::currentTotpCode(secrets.first());
    code[5] = code[5] == u'0' ? u'1' : u'0';
    return code;
  }
  // Verifications since the screen opened (the enrolment verified through the same path).
  int verifyRequests() {
    return devstack.countRequests("POST", "/auth/v1/factors/" + factorId + "/verify") -
           enrolmentRequests;
  }

  QStringList secrets;
  QString factorId;
  int enrolmentRequests = 0;
};

TEST_F(MfaVerifyScreenTest, SixTypedDigitsSubmitOnceAndAWrongCodeShowsTheReasonAndClears) {
  openVerification();
  test::saveScreenshot(window.get(), "mfa_verify");
  const QString wrong = wrongCode();
  // Five digits are not submitted yet; the sixth, typed below, sends the code without a button.
  typeKeys(wrong.left(5));
  EXPECT_TRUE(item("digit5")->hasActiveFocus());  // the focus advanced with each digit
  typeKeys(wrong.right(1));
  ASSERT_TRUE(test::waitUntil([&] { return !text("errorMessage").isEmpty(); }));
  EXPECT_EQ(text("errorMessage"), kWrongCodeText);
  EXPECT_EQ(verifyRequests(), 1);
  // The cleared fields and the focus on digit0 let the user type the next code at once, as the
  // test does below.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(text("digit" + QString::number(i)).isEmpty());
  EXPECT_TRUE(item("digit0")->hasActiveFocus());
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/mfa"));

  typeKeys(test::currentTotpCode(secrets.first()));
  ASSERT_TRUE(waitForRoute("/home"));
  // One request for the wrong code and one for the right one.
  EXPECT_EQ(verifyRequests(), 2);
  EXPECT_EQ(test::runTask(auth.assuranceLevel()).currentLevel, QStringLiteral("aal2"));
}

TEST_F(MfaVerifyScreenTest, AWrongCodeLogsOneLineWithoutTheCode) {
  openVerification();
  // Starts after the screen is open, so the captured lines belong to the verification alone.
  test::LogCapture logs;
  const QString wrong = wrongCode();
  typeKeys(wrong);
  ASSERT_TRUE(test::waitUntil([&] { return !text("errorMessage").isEmpty(); }));
  const QStringList failures = logs.lines().filter("Invalid TOTP code entered");
  EXPECT_EQ(failures.size(), 1) << logs.lines().join('\n').toStdString();
  EXPECT_FALSE(logs.contains(wrong));
}

TEST_F(MfaVerifyScreenTest, BackspaceInAnEmptyFieldStepsBack) {
  openVerification();
  // Leaves 1, 2 and 3 in the first three fields and the focus in the empty digit3.
  typeKeys("123");
  ASSERT_TRUE(item("digit3")->hasActiveFocus());
  press(Qt::Key_Backspace);  // digit3 is empty: back to digit2, whose digit stays
  EXPECT_TRUE(item("digit2")->hasActiveFocus());
  EXPECT_EQ(text("digit2"), QStringLiteral("3"));
  press(Qt::Key_Backspace);  // deletes that digit and stays
  EXPECT_TRUE(text("digit2").isEmpty());
  EXPECT_TRUE(item("digit2")->hasActiveFocus());
  // digit2 is empty by now, so this press moves back again instead of deleting.
  press(Qt::Key_Backspace);
  EXPECT_TRUE(item("digit1")->hasActiveFocus());
  item("digit0")->forceActiveFocus();
  press(Qt::Key_Backspace);  // deletes its digit
  press(Qt::Key_Backspace);  // nothing before the first field
  EXPECT_TRUE(item("digit0")->hasActiveFocus());
  EXPECT_TRUE(text("digit0").isEmpty());
}

TEST_F(MfaVerifyScreenTest, ANewDigitClearsTheLastCodesMessage) {
  openVerification();
  const QString wrong = wrongCode();
  typeKeys(wrong);
  ASSERT_TRUE(test::waitUntil([&] { return !text("errorMessage").isEmpty(); }));
  EXPECT_EQ(text("errorMessage"), kWrongCodeText);
  // After the failure the focus is back in digit0. One new digit is enough to remove the message;
  // the code need not be complete.
  typeKeys("4");
  EXPECT_TRUE(text("errorMessage").isEmpty());
  EXPECT_FALSE(visible("errorMessage"));
}

// Each field holds one digit: typing into a filled one replaces its digit and moves on.
TEST_F(MfaVerifyScreenTest, TypingIntoAFilledFieldReplacesItsDigitAndMovesOn) {
  openVerification();
  typeKeys("12");
  item("digit0")->forceActiveFocus();
  typeKeys("7");
  // The 7 takes the place of the 1. It neither stands beside it nor pushes it on into digit1,
  // which keeps its 2.
  EXPECT_EQ(text("digit0"), QStringLiteral("7"));
  EXPECT_EQ(text("digit1"), QStringLiteral("2"));
  EXPECT_TRUE(text("digit2").isEmpty());
  EXPECT_TRUE(item("digit1")->hasActiveFocus());
  typeKeys("x");  // refused: the digit stays, the focus too
  EXPECT_EQ(text("digit1"), QStringLiteral("2"));
  EXPECT_TRUE(item("digit1")->hasActiveFocus());
  typeKeys("5");
  EXPECT_EQ(text("digit1"), QStringLiteral("5"));
  EXPECT_TRUE(item("digit2")->hasActiveFocus());
}

TEST_F(MfaVerifyScreenTest, APastedCodeFillsTheFieldsAndLettersAreRefused) {
  openVerification();
  QObject* state = screenState();
  // Calls the state directly, without a key event, to show that the state itself refuses letters
  // and not just the input field.
  QMetaObject::invokeMethod(state, "enterText", Q_ARG(int, 0), Q_ARG(QString, "a"));
  EXPECT_TRUE(text("digit0").isEmpty());
  QMetaObject::invokeMethod(state, "enterText", Q_ARG(int, 0),
                            Q_ARG(QString, test::currentTotpCode(secrets.first())));
  ASSERT_TRUE(waitForRoute("/home"));
  // Filling six fields in one go must lead to a single submission.
  EXPECT_EQ(verifyRequests(), 1);
}

// A whole code pasted into a field that already holds a digit is the code: all six fields take
// it, wherever the cursor stood and whichever field it went into.
TEST_F(MfaVerifyScreenTest, AWholeCodePastedIntoAFilledFieldReplacesAllSixFields) {
  openVerification();
  const QString code = test::currentTotpCode(secrets.first());
  // The field now holds the code's first digit, which must not end up in the code a second time.
  typeKeys(code.left(1));
  QQuickItem* first = item("digit0");
  first->forceActiveFocus();
  // A paste goes in at the cursor, so a code such as 123456 lands in front of the old digit 1.
  first->setProperty("cursorPosition", 0);  // before the digit it holds
  QGuiApplication::clipboard()->setText(code);
  QMetaObject::invokeMethod(first, "paste");
  ASSERT_TRUE(waitForRoute("/home"));
  EXPECT_EQ(verifyRequests(), 1);
}

TEST_F(MfaVerifyScreenTest, AWholeCodePastedIntoALaterFieldFillsFromTheFirst) {
  openVerification();
  QObject* state = screenState();
  // Puts old digits into the first two fields, which the pasted code has to replace.
  QMetaObject::invokeMethod(state, "enterText", Q_ARG(int, 0), Q_ARG(QString, "98"));
  const QString code = test::currentTotpCode(secrets.first());
  // Counted from field 3, there would be room for three of the six digits. Reaching "/home" shows
  // that the whole code was used from the first field on.
  QMetaObject::invokeMethod(state, "enterText", Q_ARG(int, 3), Q_ARG(QString, code), Q_ARG(int, 6));
  ASSERT_TRUE(waitForRoute("/home"));
  EXPECT_EQ(verifyRequests(), 1);
}

TEST_F(MfaVerifyScreenTest, CancelReturnsToLoginAndKeepsTheSession) {
  openVerification();
  click("cancelAuthButton");
  ASSERT_TRUE(waitForRoute("/login"));
  // Cancelling leaves the user signed in at aal1; the logout button in the next test is what ends
  // the session.
  EXPECT_TRUE(auth.currentSession().has_value());
}

TEST_F(MfaVerifyScreenTest, LogoutSignsOutAndLeavesOnlyLogin) {
  openVerification();
  click("logoutButton");
  ASSERT_TRUE(waitForRoute("/login"));
  // A depth of 1 means that no verification screen is left underneath to go back to.
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_FALSE(auth.currentSession().has_value());
}

TEST_F(MfaVerifyScreenTest, SwitchingTheDeviceClearsTheCodeOnlyForAnotherDevice) {
  // The test relies on listFactors returning the factors in the order of these secrets:
  // twoSecrets[1] has to belong to factors[1].
  const QStringList twoSecrets = createAccount(kMfaEmail, 2);
  test::runTask(auth.signIn(kMfaEmail, kPassword));
  const std::vector<HostedFactor> factors = test::runTask(auth.listFactors());
  QVariantList all;
  for (const HostedFactor& factor : factors)
    all.append(QVariantMap{{"id", factor.id}, {"name", *factor.friendlyName}});
  show("/mfa",
       QVariantMap{{"factorId", factors[0].id}, {"factorName", "Gerät 1"}, {"allFactors", all}});
  ASSERT_TRUE(visible("switchDeviceButton"));
  QObject* state = screenState();
  // Fills digit0 and digit1, so digit1 shows below whether the entry was kept or cleared.
  QMetaObject::invokeMethod(state, "enterText", Q_ARG(int, 0), Q_ARG(QString, "12"));
  QMetaObject::invokeMethod(state, "selectFactor", Q_ARG(int, 0));
  EXPECT_EQ(text("digit1"), QStringLiteral("2"));  // the same device keeps the digits
  QMetaObject::invokeMethod(state, "selectFactor", Q_ARG(int, 1));
  EXPECT_TRUE(text("digit1").isEmpty());
  EXPECT_EQ(text("verifyingWith"), QStringLiteral("Verifizierung mit: Gerät 2"));
  // This code comes from the second device's secret, so reaching "/home" proves that the switch
  // changed the factor being verified and not just the label.
  QMetaObject::invokeMethod(state, "enterText", Q_ARG(int, 0),
                            Q_ARG(QString, test::currentTotpCode(twoSecrets[1])));
  EXPECT_TRUE(waitForRoute("/home"));
}

// A factor without a name has no "Verifizierung mit" line; the chooser calls it unnamed.
TEST_F(MfaVerifyScreenTest, SwitchingToAnUnnamedDeviceShowsNoVerifyingWithLine) {
  createAccount(kMfaEmail, 2);
  test::runTask(auth.signIn(kMfaEmail, kPassword));
  const std::vector<HostedFactor> factors = test::runTask(auth.listFactors());
  // The second name is left out in the route arguments alone: the screen takes the names from
  // there.
  const QVariantList all{QVariantMap{{"id", factors[0].id}, {"name", "Gerät 1"}},
                         QVariantMap{{"id", factors[1].id}, {"name", QVariant()}}};
  showActive(
      "/mfa",
      QVariantMap{{"factorId", factors[0].id}, {"factorName", "Gerät 1"}, {"allFactors", all}});
  ASSERT_TRUE(visible("verifyingWith"));
  click("switchDeviceButton");
  QObject* chooser = page()->findChild<QObject*>("deviceChooser");
  // A Qt Quick popup reports opened once its enter transition is over, so the screenshot and the
  // click meet the finished chooser. Its entries are looked up through the window, not the page.
  ASSERT_TRUE(test::waitUntil([&] { return chooser->property("opened").toBool(); }));
  expectOnlyIconsOfTheSet();
  QQuickItem* unnamed = windowItem("factorChoice:1");
  ASSERT_TRUE(unnamed);
  QQuickItem* unnamedName = test::findItem(unnamed, "factorChoiceName");
  ASSERT_TRUE(unnamedName);
  EXPECT_EQ(unnamedName->property("text").toString(), QStringLiteral("Unbenannter Faktor"));
  test::saveScreenshot(window.get(), "mfa_device_chooser");
  QMetaObject::invokeMethod(unnamed, "clicked");
  ASSERT_TRUE(test::waitUntil([&] { return !chooser->property("visible").toBool(); }));
  // The choice is made by id and therefore works without a name.
  EXPECT_EQ(screenState()->property("selectedFactorId").toString(), factors[1].id);
  EXPECT_FALSE(visible("verifyingWith"));
  EXPECT_TRUE(text("verifyingWith").isEmpty());
}

TEST(QrCodeImageTest, OnlySvgDataUrisAreDrawn) {
  EXPECT_THROW(qrCodeImageUrl("https://example.org/qr.png", 200), TirvaError);
  // The prefix is right here, but the content is no SVG; that is refused too.
  EXPECT_THROW(qrCodeImageUrl("data:image/svg+xml;utf-8,kein svg", 200), TirvaError);
  // A percent-encoded SVG of 2 by 2 units, with a black square in its upper left quarter and
  // nothing drawn elsewhere.
  const QString url = qrCodeImageUrl(
      "data:image/svg+xml;utf-8,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 2'%3E"
      "%3Crect width='1' height='1'/%3E%3C/svg%3E",
      200);
  // Cuts off the data URI's prefix and decodes the rest back into the PNG.
  const QImage image = QImage::fromData(
      QByteArray::fromBase64(url.mid(QStringLiteral("data:image/png;base64,").size()).toLatin1()));
  // The image has twice the requested edge length: 200 gives 400 x 400 pixels.
  EXPECT_EQ(image.size(), QSize(400, 400));
  // One of two units covers 200 of the 400 pixels, so (50, 50) lies in the black square and (350,
  // 350) outside it. The second point must be light: a background left transparent would have a
  // grey value of 0.
  EXPECT_LT(qGray(image.pixel(50, 50)), 64);
  EXPECT_GT(qGray(image.pixel(350, 350)), 192);
}

using MfaManageScreenTest = test::ScreenFixture;

TEST_F(MfaManageScreenTest, EnrolmentEndToEndLeadsToProfileWithoutSpecialty) {
  createAccount(kMfaEmail, 0);
  test::runTask(auth.signIn(kMfaEmail, kPassword));
  show("/mfa-setup");
  ASSERT_TRUE(test::waitUntil([&] { return visible("noFactors"); }));

  click("addFactorButton");
  ASSERT_TRUE(visible("addForm"));
  // A name of blanks counts as no name; further down the factor turns out to be called "My
  // Authenticator".
  type("friendlyNameField", "   ");
  click("startEnrollment");
  ASSERT_TRUE(test::waitUntil([&] { return visible("setupView"); }));
  EXPECT_FALSE(visible("noFactors"));

  // The QR code is drawn at 200 x 200 with dark modules on white.
  QQuickItem* qr = item("qrCode");
  // Status 1 is Image.Ready. Grabbing the window before that could show an empty area.
  ASSERT_TRUE(test::waitUntil([&] { return qr->property("status").toInt() == 1; }));
  EXPECT_EQ(qr->width(), 200);
  const QImage picture = window->grabWindow();
  test::saveScreenshot(window.get(), "mfa_enrolment");
  // The corner in scene coordinates serves as a pixel position in the grabbed picture, which needs
  // a device pixel ratio of 1.
  const QPointF corner = qr->mapToScene(QPointF(0, 0));
  int dark = 0;
  // Steps of 4 give 50 x 50 = 2500 samples. More than 100 dark ones show that a code was drawn,
  // without tying the test to its exact pattern.
  for (int x = 0; x < 200; x += 4) {
    for (int y = 0; y < 200; y += 4) {
      if (qGray(picture.pixel(int(corner.x()) + x, int(corner.y()) + y)) < 64) ++dark;
    }
  }
  EXPECT_GT(dark, 100);

  // The secret copies, marked for clipboard managers, and is gone 60 s later.
  const QString secret = text("secretText");
  // Starts before the secret is copied and is checked after the setup is done, so it covers both.
  test::LogCapture logs;
  click("copySecret");
  QClipboard* clipboard = QGuiApplication::clipboard();
  EXPECT_EQ(clipboard->text(), secret);
  EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), QByteArray("secret"));
  // The manual clock moves to 59 s and then to 60 s, which checks both sides of the limit without
  // waiting.
  clock.advance(std::chrono::seconds(59));
  EXPECT_EQ(clipboard->text(), secret);
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(clipboard->text().isEmpty());

  // A wrong code keeps the field; the right one completes the setup.
  type("codeField", "000000");
  click("verifyAndEnable");
  ASSERT_TRUE(test::waitUntil([&] { return !text("errorMessage").isEmpty(); }));
  EXPECT_TRUE(text("errorMessage").startsWith("Fehler beim Aktualisieren."));
  // The secret was read from the page earlier, so the code is computed from what the user would
  // have entered into the authenticator.
  type("codeField", test::currentTotpCode(secret));
  click("verifyAndEnable");
  ASSERT_TRUE(test::waitUntil([&] { return visible("setupDone"); }));
  // The card appears once the list has been loaded again after the setup, hence the wait. The id
  // is asked from the server because the page's state is what is being tested.
  ASSERT_TRUE(test::waitUntil([&] {
    return item("factorCard:" + test::runTask(auth.listFactors()).front().id) != nullptr;
  }));
  EXPECT_EQ(test::runTask(auth.listFactors()).front().friendlyName,
            QStringLiteral("My Authenticator"));
  EXPECT_FALSE(logs.contains(secret));
  expectOnlyIconsOfTheSet();
  test::saveScreenshot(window.get(), "mfa_enrolment_done");

  click("finishSetup");
  ASSERT_TRUE(waitForRoute("/profile"));
  // The setup screen is no longer underneath, so there is no way back into it.
  EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(MfaManageScreenTest, FinishingWithASpecialtyLeadsHome) {
  const QString userId = devstack.createUser(kMfaEmail, kPassword);
  // Gives the user a row with a specialty, which makes finishSetup lead to "/home"; the test above
  // has none and ends at "/profile".
  devstack.control("POST", "/rows",
                   Json{{"table", "users"},
                        {"on_conflict", "user_id"},
                        {"rows", Json::array({Json{{"user_id", userId}, {"specialty", "HNO"}}})}});
  test::runTask(auth.signIn(kMfaEmail, kPassword));
  show("/mfa-setup");
  ASSERT_TRUE(test::waitUntil([&] { return visible("noFactors"); }));
  click("addFactorButton");
  click("startEnrollment");
  ASSERT_TRUE(test::waitUntil([&] { return visible("setupView"); }));
  click("verifyAndEnable");  // an empty code is refused without a call
  // Checked without waiting, because the message is set during the click and not after an answer
  // from the server.
  EXPECT_EQ(text("errorMessage"), QStringLiteral("Geben Sie Ihren 6-stelligen Code ein"));
  // The account has this one factor, still unverified. Its id is needed to count the requests to
  // its verify path.
  const QString pending = test::runTask(auth.listFactors()).front().id;
  EXPECT_EQ(devstack.countRequests("POST", "/auth/v1/factors/" + pending + "/verify"), 0);
  type("codeField", test::currentTotpCode(text("secretText")));
  click("verifyAndEnable");
  ASSERT_TRUE(test::waitUntil([&] { return visible("setupDone"); }));
  click("finishSetup");
  ASSERT_TRUE(waitForRoute("/home"));
}

TEST_F(MfaManageScreenTest, TheEnrolmentRunsFromTheKeyboard) {
  createAccount(kMfaEmail, 0);
  test::runTask(auth.signIn(kMfaEmail, kPassword));
  showActive("/mfa-setup");
  ASSERT_TRUE(test::waitUntil([&] { return visible("noFactors"); }));
  click("addFactorButton");
  // The focus moves to the field after the form has opened; keys sent earlier would go elsewhere.
  ASSERT_TRUE(test::waitUntil([&] { return focused() == "friendlyNameField"; }));
  typeKeys("Praxis-PC");
  // Return stands for the button in both steps: here it starts the enrolment, further down it
  // sends the code.
  press(Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return visible("setupView"); }));
  ASSERT_TRUE(test::waitUntil([&] { return focused() == "codeField"; }));
  typeKeys(test::currentTotpCode(text("secretText")));
  press(Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return visible("setupDone"); }));
  EXPECT_EQ(test::runTask(auth.listFactors()).front().friendlyName, QStringLiteral("Praxis-PC"));
}

TEST_F(MfaManageScreenTest, RemovingAFactorNeedsTheConfirmation) {
  createAccount(kMfaEmail, 0);
  test::runTask(auth.signIn(kMfaEmail, kPassword));
  // The factor is enrolled but not verified. Such factors are listed as well, so an abandoned
  // setup can be removed.
  const TotpEnrollment abandoned = test::runTask(auth.enrollTotp("Alt"));
  show("/mfa-setup");
  const QString card = "factorCard:" + abandoned.factorId;
  ASSERT_TRUE(test::waitUntil([&] { return findVisual(page(), card) != nullptr; }));
  QObject* dialog = page()->findChild<QObject*>("confirmRemoval");
  click("removeFactor:" + abandoned.factorId);
  // Answers the dialog through its own method. The server's list is then asked, since a card that
  // is still visible would not prove that nothing was removed.
  QMetaObject::invokeMethod(dialog, "reject");
  EXPECT_EQ(test::runTask(auth.listFactors()).size(), 1u);

  click("removeFactor:" + abandoned.factorId);
  QMetaObject::invokeMethod(dialog, "accept");
  ASSERT_TRUE(test::waitUntil([&] { return visible("noFactors"); }));
  EXPECT_TRUE(test::runTask(auth.listFactors()).empty());
}

TEST_F(MfaManageScreenTest, ARemovalConfirmedDuringALoadRunsWhenTheLoadEnds) {
  createAccount(kMfaEmail, 0);
  test::runTask(auth.signIn(kMfaEmail, kPassword));
  const TotpEnrollment first = test::runTask(auth.enrollTotp("Alt"));
  const TotpEnrollment second = test::runTask(auth.enrollTotp("Neu"));
  showActive("/mfa-setup");
  // Waits until both cards are there and the first load is over, so that the load started below is
  // the one that overlaps the confirmation.
  ASSERT_TRUE(test::waitUntil([&] {
    return findVisual(page(), "factorCard:" + second.factorId) != nullptr &&
           !screenState()->property("isLoading").toBool();
  }));
  QObject* dialog = page()->findChild<QObject*>("confirmRemoval");
  click("removeFactor:" + first.factorId);
  ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  expectOnlyIconsOfTheSet();
  test::saveScreenshot(window.get(), "mfa_confirm_removal");

  // A refresh is running when the user confirms; Escape closes the next dialog unanswered.
  devstack.control(
      "POST", "/faults",
      Json{{"method", "GET"}, {"path", "/auth/v1/user"}, {"latency_ms", 400}, {"times", 1}});
  QMetaObject::invokeMethod(screenState(), "loadFactors");
  // The delay of 400 ms keeps the load open. If it had already ended, the confirmation would meet
  // an idle screen and the overlap would not be tested.
  ASSERT_TRUE(screenState()->property("isLoading").toBool());
  // The removal cannot run during the load and must not be dropped either: it has to follow once
  // the load is over.
  QMetaObject::invokeMethod(dialog, "accept");
  // Both conditions are needed: one factor left shows that the removal took effect, and isLoading
  // shows that the reload after it has ended.
  ASSERT_TRUE(test::waitUntil([&] {
    return screenState()->property("factors").toList().size() == 1 &&
           !screenState()->property("isLoading").toBool();
  }));
  const std::vector<HostedFactor> left = test::runTask(auth.listFactors());
  ASSERT_EQ(left.size(), 1u);
  // Checks that the factor named in the dialog was removed, and not just one of the two.
  EXPECT_EQ(left.front().id, second.factorId);

  click("removeFactor:" + second.factorId);
  ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  press(Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
  // Escape counts as no answer, so the remaining factor stays on the server.
  EXPECT_EQ(test::runTask(auth.listFactors()).size(), 1u);
}

}  // namespace
}  // namespace tirva
