// The feedback dialog against the backend stand-in's "/give-feedback": what is sent, which
// answers count, and what the doctor sees.
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"
#include "app/settings/page/feedback_dialog_state.h"
#include "devstack/backend/feedback_endpoint.h"

#include "tests/recording/fake_patient_row_store.h"
#include "tests/settings/settings_fixture.h"

#include <QHttpServer>

namespace tirva {
namespace {

using test::waitUntil;

// Opens the feedback dialog over a real window, types and sends with the keyboard or a click, and
// compares the body the local endpoint received with the patient form held by the fixture. The
// form belongs to this patient id, and a dialog opened for another id must send no documentation.
// Each outcome is read from three places: the requests received, the toasts, and whether the
// dialog is still open. openDialog() has to come before state(), sending() or send(), which all
// work on the dialog it creates.
const QString kPatient = QStringLiteral("4711");

// Member order matters: the form service is built from the store and the three notifiers, so they
// are declared before it and destroyed after it.
class FeedbackDialogTest : public test::SettingsFixture {
protected:
  // Port 0 lets the system choose a free port, and the backend address is built from the port it
  // returns. The form is filled and set as the open one before a test shows a window.
  void SetUp() override {
    SettingsFixture::SetUp();
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    backendBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
    store.addRow(kPatient);
    form.setPatientId(kPatient);
    form.updateField(QStringLiteral("findings"), QStringLiteral("Trommelfell reizlos"),
                     FieldUpdateSource::doctorTyping);
    openForm = &form;
  }
  // The dialog hangs on the window's content item and uses the fixture's services, so it goes
  // before the base class tears down.
  void TearDown() override {
    dialog.reset();
    SettingsFixture::TearDown();
  }

  // The dialog as the consultation screen places it, for `patientId`, opened.
  void openDialog(const QString& patientId = kPatient) {
    // A test that opens a second dialog keeps its window.
    if (!window) show();
    QQmlComponent component(&engine);
    component.setData("import Tirva.Settings\nFeedbackDialog {}", QUrl());
    // The properties are set while the object is created, so its bindings see services and patient
    // from the start. The parent is passed in because the dialog stands in no QML tree that would
    // give it one. The caller owns the result.
    dialog.reset(component.createWithInitialProperties(
        {{"services", QVariant::fromValue<QObject*>(&services)},
         {"patientId", patientId},
         {"parent", QVariant::fromValue(window->contentItem())}}));
    ASSERT_TRUE(dialog) << component.errorString().toStdString();
    QMetaObject::invokeMethod(dialog.get(), "open");
    // The dialog reports opened only once its opening has finished, and the focus is checked after
    // that.
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    ASSERT_EQ(focusedName(), QStringLiteral("feedbackMessage"));
  }
  QObject* state() const { return dialog->property("dialogState").value<QObject*>(); }
  bool sending() const { return state()->property("sending").toBool(); }
  // Types the message and sends it with Ctrl+Enter, then waits until the dialog is done.
  void send(const QString& message) {
    typeKeys(message);
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !sending(); }));
  }
  bool isOpen() const { return dialog->property("visible").toBool(); }
  // Needs at least one received message, as back() on an empty container is undefined; tests check
  // the count first.
  const devstack::ReceivedFeedback& lastReceived() const { return endpoint.received().back(); }

  QHttpServer server;
  // Compares with the session's token at the time of each request, so without a session no token
  // is accepted.
  devstack::FeedbackEndpoint endpoint{
      server, [this](const QString& token) {
        return account.client.auth().currentSession() &&
               token == account.client.auth().currentSession()->accessToken;
      }};
  test::FakePatientRowStore store{clock};
  FieldProtectionNotifier protection;
  IcdProvenanceNotifier icdProvenance;
  VoiceModeNotifier voiceMode{clock};
  PatientFormService form{clock, store, {protection, icdProvenance, voiceMode}};
  std::unique_ptr<QObject> dialog;
};

TEST_F(FeedbackDialogTest, TheMessageGoesWithTheDocumentationOfThisPatient) {
  openDialog();
  screenshot(QStringLiteral("feedback_dialog"));
  // The blanks in front and the line break at the end must be gone from the message received.
  send(QStringLiteral("  Der Befund war zu knapp.\n"));

  ASSERT_EQ(endpoint.received().size(), 1u);
  const Json& body = lastReceived().body;
  // These keys are not in alphabetical order, so the comparison also fixes the order in which they
  // are sent.
  QStringList keys;
  for (const auto& [key, value] : body.items()) keys << QString::fromStdString(key);
  EXPECT_EQ(keys, QStringList({"message", "include_output", "output_data", "patient_id"}));
  EXPECT_EQ(body.at("message"), "Der Befund war zu knapp.");
  EXPECT_EQ(body.at("include_output"), true);
  EXPECT_EQ(body.at("output_data"), form.form().toDatabaseMap());
  EXPECT_EQ(body.at("output_data").at("findings"), "Trommelfell reizlos");
  EXPECT_EQ(body.at("patient_id"), kPatient.toStdString());
  EXPECT_TRUE(hasToast(QStringLiteral("success"), QStringLiteral("Vielen Dank für Ihr Feedback!")));
  EXPECT_TRUE(waitUntil([&] { return !isOpen(); }));
}

TEST_F(FeedbackDialogTest, UntickedOrForAnotherPatientNoDocumentationGoesAlong) {
  openDialog();
  press(Qt::Key_Tab);
  ASSERT_EQ(focusedName(), QStringLiteral("feedbackIncludeOutput"));
  press(Qt::Key_Space);
  EXPECT_FALSE(item(QStringLiteral("feedbackIncludeOutput"))->property("checked").toBool());
  // send() types into whatever has the focus, so the focus goes back from the tick box to the
  // message first.
  press(Qt::Key_Backtab);
  send(QStringLiteral("Ohne Doku"));
  ASSERT_EQ(endpoint.received().size(), 1u);
  EXPECT_EQ(lastReceived().body.at("include_output"), false);
  // The key is still sent, with null as its value.
  EXPECT_TRUE(lastReceived().body.at("output_data").is_null());

  dialog.reset();
  // The open form still belongs to patient 4711. The new dialog starts ticked again and says so in
  // include_output, but the data is null because the ids differ.
  openDialog(QStringLiteral("815"));
  send(QStringLiteral("Anderer Patient"));
  ASSERT_EQ(endpoint.received().size(), 2u);
  EXPECT_EQ(lastReceived().body.at("include_output"), true);
  EXPECT_TRUE(lastReceived().body.at("output_data").is_null());
}

TEST_F(FeedbackDialogTest, AnEmptyMessageIsRefusedWithoutARequest) {
  openDialog();
  typeKeys(QStringLiteral("   "));
  press(Qt::Key_Return);
  click(QStringLiteral("feedbackSubmit"));
  EXPECT_TRUE(
      hasToast(QStringLiteral("error"), QStringLiteral("Bitte geben Sie eine Nachricht ein.")));
  EXPECT_TRUE(endpoint.received().empty());
  EXPECT_TRUE(isOpen());
}

TEST_F(FeedbackDialogTest, OnlyATwoHundredStatusIsASuccess) {
  // 300 is the first status past the success range, and 401 is treated like any other failure.
  const struct {
    int status;
    bool success;
  } answers[] = {{204, true}, {200, true}, {300, false}, {401, false}, {500, false}};
  for (const auto& answer : answers) {
    // A toast left from the round before would otherwise satisfy the checks of this one.
    toasts.clear();
    endpoint.setAnswerStatus(answer.status);
    openDialog();
    send(QStringLiteral("Status %1").arg(answer.status));
    EXPECT_EQ(hasToast(QStringLiteral("success"), QStringLiteral("Vielen Dank für Ihr Feedback!")),
              answer.success)
        << answer.status;
    EXPECT_EQ(hasToast(QStringLiteral("error"),
                       QStringLiteral("Das Feedback konnte nicht gesendet werden. Bitte versuchen "
                                      "Sie es erneut.")),
              !answer.success)
        << answer.status;
    EXPECT_TRUE(waitUntil([&] { return isOpen() != answer.success; })) << answer.status;
    // After a failure the typed text stays in the field, so the doctor can send it again.
    if (!answer.success) {
      EXPECT_EQ(text(QStringLiteral("feedbackMessage")),
                QStringLiteral("Status %1").arg(answer.status));
    }
    dialog.reset();
  }
}

TEST_F(FeedbackDialogTest, ABackendSlowerThanFiveSecondsIsAFailure) {
  endpoint.setHoldAnswers(true);
  openDialog();
  // send() cannot be used here, since it waits for the sending to end and the answer is held back.
  typeKeys(QStringLiteral("Keine Antwort"));
  click(QStringLiteral("feedbackSubmit"));
  ASSERT_TRUE(waitUntil([&] { return endpoint.received().size() == 1; }));
  EXPECT_TRUE(sending());
  EXPECT_FALSE(enabled(QStringLiteral("feedbackCancel")));
  EXPECT_TRUE(visible(QStringLiteral("feedbackSending")));
  // One millisecond before the limit the dialog must still be sending; the next one ends it.
  clock.advance(FeedbackDialogState::kRequestLimit - std::chrono::milliseconds(1));
  EXPECT_TRUE(sending());
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(waitUntil([&] { return !sending(); }));
  EXPECT_TRUE(hasToast(QStringLiteral("error"),
                       QStringLiteral("Das Feedback konnte nicht gesendet werden. Bitte versuchen "
                                      "Sie es erneut.")));
  EXPECT_TRUE(isOpen());
}

TEST_F(FeedbackDialogTest, WithoutASessionNothingIsSent) {
  test::runTask(auth.signOut());
  openDialog();
  send(QStringLiteral("Abgemeldet"));
  EXPECT_TRUE(endpoint.received().empty());
  // Exactly one toast, so the missing session is reported once.
  EXPECT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts.first().kind, QStringLiteral("error"));
  EXPECT_TRUE(isOpen());
}

}  // namespace
}  // namespace tirva
