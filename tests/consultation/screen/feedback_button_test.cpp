// The header's feedback button opens the feedback dialog that the run composes from the
// settings, for this screen's patient, and the message goes with this consultation's
// documentation.
#include "app/settings/settings_services.h"
#include "devstack/backend/feedback_endpoint.h"

#include "tests/consultation/consultation_screen_fixture.h"

namespace tirva {
namespace {

using test::waitUntil;

class FeedbackButtonTest : public test::ConsultationScreenFixture {
protected:
  // The base set-up comes first. The settings' state factories and the dialog's page part must be
  // registered before a consultation is shown, or the button would have nothing to open.
  void SetUp() override {
    ConsultationScreenFixture::SetUp();
    services.addStateFactories(settings.screenStates());
    services.addPagePart(kConsultationFeedbackPlace, kFeedbackDialogQml);
  }
  // The dialog the header loaded, where the window keeps it.
  QObject* feedbackDialog() const {
    // The page is searched first and then the window, as a dialog may hang under either. The
    // result is null until the dialog is loaded, so callers test it before reading a property.
    QObject* dialog = page() ? page()->findChild<QObject*>("feedbackDialog") : nullptr;
    return dialog ? dialog : window->findChild<QObject*>("feedbackDialog");
  }

  devstack::FeedbackEndpoint feedback{backend,
                                      [](const QString& token) { return !token.isEmpty(); }};
  // The token, address, form and catalogs are passed as functions and looked up when they are
  // needed. The last three callbacks are stubs that supply nothing, as the feedback does not
  // depend on them here.
  SettingsServices settings{SettingsDependencies{
      navigator, *language, services, services, clock, preferences, account.store, auth,
      notices.links,
      ReferralLinks{QUrl(QStringLiteral("https://tirva.example/empfehlung")),
                    QStringLiteral("empfehlung@tirva.example"),
                    QStringLiteral("support@tirva.example")},
      consultation.noAudioWarning(), [this] { return auth.getValidToken(); },
      [this] { return httpBase(); },
      [this]() -> PatientFormService& { return recording.patientForm(); },
      [this]() -> CodeCatalogs& { return codeCatalogs; },
      []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
      []() -> PvsTemplatePickerState* { return nullptr; }, []() -> QCoro::Task<> { co_return; }}};
};

TEST_F(FeedbackButtonTest, TheButtonOpensTheDialogForThisPatientAndTheMessageGoesOut) {
  const QString id = seedPatient(
      {{"patientnumber", encrypted(test::kSchmidt)}, {"findings", "Trommelfell reizlos"}});
  showConsultation(id);
  clickOn(item(QStringLiteral("feedbackButton")));
  // Waits for opened, not just for the object, because keys typed before the dialog is open might
  // go to the screen behind it.
  ASSERT_TRUE(
      waitUntil([&] { return feedbackDialog() && feedbackDialog()->property("opened").toBool(); }));
  EXPECT_EQ(feedbackDialog()->property("patientId").toString(), id);

  // No field is clicked first, so the dialog has to put the focus into its message field by
  // itself. Ctrl+Return then sends.
  typeText(QStringLiteral("Befund fehlt"));
  QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return !feedback.received().empty(); }));
  const Json& body = feedback.received().back().body;
  EXPECT_EQ(body.value("message", ""), "Befund fehlt");
  EXPECT_EQ(body.value("patient_id", ""), id.toStdString());
  // The findings were seeded in the row and not typed, so they show that the message took this
  // patient's documentation along.
  EXPECT_EQ(body.at("output_data").value("findings", ""), "Trommelfell reizlos");
  // The dialog may be unloaded or merely hidden after sending; either counts as closed.
  EXPECT_TRUE(waitUntil(
      [&] { return !feedbackDialog() || !feedbackDialog()->property("visible").toBool(); }));
}

}  // namespace
}  // namespace tirva
