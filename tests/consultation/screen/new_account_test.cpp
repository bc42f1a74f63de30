// An account registered through the screens, not seeded: its profile row comes with it, so the
// profile page reads and saves it and the consultation screen shows the categories of the
// specialty saved there.
#include "app/auth/secret_clipboard.h"
#include "app/auth/sign_in_screen_state.h"
#include "app/documentation/category_configuration_service.h"
#include "app/documentation/documentation_services.h"

#include "tests/consultation/consultation_screen_fixture.h"

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

const QString kNewEmail = QStringLiteral("neu@augenpraxis.example");
const QString kNewPassword = QStringLiteral("Sehr-geheim-2026");

// Adds the sign-in and documentation pages to the consultation fixture, so one test can walk from
// registration over the profile to a consultation.
class NewAccountTest : public test::ConsultationScreenFixture {
protected:
  void SetUp() override {
    ConsultationScreenFixture::SetUp();
    // Both sets of states are registered before the test navigates, so that the login,
    // registration and profile pages find theirs when they open.
    services.addStateFactories(signInScreenStates(signIn));
    services.addStateFactories(documentationScreenStates(documentation));
    // The cache is static and outlives a single test. Categories left in it by an earlier one
    // could hide the rows this test posts.
    CategoryConfigurationService::clearCache();
  }
  // The login page, then the registration, filled in and sent as the doctor would.
  void registerThroughTheScreens() {
    // A failed ASSERT in here leaves only this helper, not the test that called it. The caller
    // therefore has to check the route it expects next.
    showHome();
    // The fixture's own account has to be signed out first, or the test would go on with that user
    // instead of a new one.
    runTask(auth.signOut());
    navigator.replaceAll(QStringLiteral("/login"));
    ASSERT_TRUE(waitForRoute("/login"));
    click(QStringLiteral("registerButton"));
    ASSERT_TRUE(waitForRoute("/register"));
    // The address and the password each go in twice, because the form has a confirmation field for
    // both.
    for (const auto& [field, value] :
         {std::pair{"emailField", kNewEmail}, std::pair{"confirmEmailField", kNewEmail},
          std::pair{"passwordField", kNewPassword},
          std::pair{"confirmPasswordField", kNewPassword}}) {
      QQuickItem* input = item(QString::fromLatin1(field));
      input->setProperty("text", value);
      // Setting the text from code does not emit textEdited, which Qt Quick sends only for user
      // input. It is invoked by hand so that the page's handlers take the value over.
      QMetaObject::invokeMethod(input, "textEdited");
    }
    click(QStringLiteral("registerSubmit"));
  }
  // Fetches the whole table and returns the first row of that user. With no match the nullptr
  // becomes a null Json, which callers test with is_null().
  Json rowOf(const QString& table, const QString& userId) {
    for (const Json& row : devstack.control("GET", "/rows?table=" + table)) {
      if (row.value("user_id", QString()) == userId) return row;
    }
    return nullptr;
  }

  // Declared before signIn, which is handed this clipboard when it is built.
  SecretClipboard clipboard{clock};
  SignInServices signIn{navigator, auth,    account.store, *language, clock,
                        clipboard, nullptr, services,      {}};
  DocumentationServices documentation{navigator,   *language,      services,  clock,
                                      preferences, account.client, categories};
};

TEST_F(NewAccountTest, ARegisteredAccountKeepsItsProfileAndGetsItsSpecialtysCategories) {
  // The templates belong to a specialty and not to a user, so they can be posted before the
  // account exists. Their display_order of 1 and 2 is the order expected on the consultation
  // screen at the end.
  devstack.control("POST", "/rows",
                   Json{{"table", "report_category_templates"},
                        {"rows", Json::array({{{"specialty", "augenheilkunde"},
                                               {"category_key", "vorderabschnitt"},
                                               {"display_name", "Vorderabschnitt"},
                                               {"display_order", 1}},
                                              {{"specialty", "augenheilkunde"},
                                               {"category_key", "augenhintergrund"},
                                               {"display_name", "Augenhintergrund"},
                                               {"display_order", 2}}})}});
  registerThroughTheScreens();
  // Reaching this route shows that the registration went through, so currentUser() can be read on
  // the next line.
  ASSERT_TRUE(waitForRoute("/mfa-setup"));
  const QString userId = auth.currentUser()->id;
  // Guards against a sign-out that had no effect: with the seeded account still active, the checks
  // below would look at the wrong profile row.
  ASSERT_NE(userId, account.id);
  const Json profile = rowOf(QStringLiteral("users"), userId);
  ASSERT_FALSE(profile.is_null()) << "the account came without its profile row";
  // A missing key falls back to an empty string, so it shows up as size 0 against the expected 64.
  EXPECT_EQ(profile.value("api_key", std::string()).size(), 64u);
  EXPECT_TRUE(profile.at("specialty").is_null());

  // The second factor, as the enrolment page sets it up.
  const TotpEnrollment enrollment = runTask(auth.enrollTotp(QStringLiteral("Praxis")));
  // The code is computed from the secret this enrolment just returned, so the two calls cannot be
  // swapped.
  runTask(auth.verifyEnrollment(enrollment.factorId, test::currentTotpCode(enrollment.secret)));
  navigator.replaceAll(QStringLiteral("/profile"));
  ASSERT_TRUE(waitForRoute("/profile"));
  QObject* profilePage = page()->property("screenState").value<QObject*>();
  ASSERT_TRUE(waitUntil([&] { return !profilePage->property("isLoading").toBool(); }));
  // The row's specialty is still null, as checked above, so this label is what the page shows by
  // default and not a stored value.
  EXPECT_EQ(item(QStringLiteral("specialtyBox"))->property("displayText").toString(),
            AppStrings::of(language.get()).tr(QStringLiteral("profile.specialty.hno_praxis")));
  // The index is looked up by key, so the test does not depend on the order of the list. A missing
  // key gives -1, which the assertion below catches before it is sent as a choice.
  const int eye =
      profilePage->property("specialties").toStringList().indexOf(QStringLiteral("augenheilkunde"));
  ASSERT_GE(eye, 0);
  // Emits the signal of a user's pick with the index, without opening the popup.
  QMetaObject::invokeMethod(item(QStringLiteral("specialtyBox")), "activated", Q_ARG(int, eye));
  click(QStringLiteral("saveProfile"));
  // The toast marks the end of the save. Reading the row before it could still find the old null.
  ASSERT_TRUE(waitUntil([&] {
    return toasts.contains(QStringLiteral("success:Profil aktualisiert"));
  })) << toasts.join(u',').toStdString();
  EXPECT_EQ(rowOf(QStringLiteral("users"), userId).value("specialty", ""), "augenheilkunde");

  // A patient of the new account: its consultation shows the specialty's categories.
  const Json patient = devstack.control(
      "POST", "/rows",
      Json{{"table", "patients"},
           {"rows", Json::array({{{"user_id", userId}, {"patientnumber", "v1:eA:eA"}}})}});
  // The database assigns the id as a number, while the screen is opened with its text.
  openConsultation(QString::number(patient.at(0).at("id").get<qint64>()));
  // The categories arrive some time after the screen opens. Once there are keys, the comparison
  // below checks both which they are and their order.
  ASSERT_TRUE(waitUntil([&] { return !fieldKeys().isEmpty(); }));
  EXPECT_EQ(fieldKeys(), QStringList({"vorderabschnitt", "augenhintergrund"}));
}

}  // namespace
}  // namespace tirva
