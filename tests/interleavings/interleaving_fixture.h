#pragma once

#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/links/tirva_deep_link_service.h"
#include "app/connectors/links/url_protocol.h"
#include "app/consultation/screen/import_switch_confirmation.h"
#include "app/consultation/send/send_control_state.h"
#include "app/integrations/api_integration_services.h"
#include "app/patients/application_window_focus.h"
#include "app/patients/patient_import_service.h"
#include "app/patients/screen_context.h"
#include "app/ui/toast_sink.h"
#include "devstack/backend/screenshot_endpoint.h"
#include "devstack/practice/fhir_service.h"
#include "devstack/practice/self_signed_tls.h"

#include "tests/interleavings/headless_shell.h"
#include "tests/sendflow/send_flow_fixture.h"
#include "tests/support/await_points.h"

#include <QUrl>

namespace tirva::test {

// The await points of the table's process, and the relay in front of the hosted project's
// program: both are made before the first fixture, whose account signs in through the relay.
AwaitPoints& tablePoints();
HeldTraffic& hostedRelay();

// Answers every switch question of an outside import "open", as it opens.
class OpeningAnswers final : public DialogHost {
public:
  bool showDialog(QObject* state, const QString&) override {
    auto* question = qobject_cast<ImportSwitchConfirmationState*>(state);
    if (!question) return false;
    ++asked;
    question->confirm();
    question->deleteLater();
    return true;
  }
  int asked = 0;
};

// The toasts of the outside events themselves (an import's "patient detected"), kept apart
// from the screens' own.
class EventToasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString&, int) override {
    shown.append(kind + u':' + title);
  }
  QStringList shown;
};

// The secure store of a flow whose every read is one of its await points.
class CountedSecrets final : public SecureStore {
public:
  CountedSecrets(SecureStore& inner, AwaitPoints& points) : inner_(inner), points_(points) {}
  QCoro::Task<std::optional<QString>> read(QString key) override {
    co_await points_.pass(QStringLiteral("secret read"));
    co_return co_await inner_.read(std::move(key));
  }
  QCoro::Task<> write(QString key, QString value) override {
    return inner_.write(std::move(key), std::move(value));
  }
  QCoro::Task<> remove(QString key) override { return inner_.remove(std::move(key)); }

private:
  SecureStore& inner_;
  AwaitPoints& points_;
};

// The outside events of the table, for patient B while the doctor works on patient A. The last,
// the practice system showing B without telling Tirva (the doctor clicks another patient there),
// reaches the routes' own checks of the window, tab and letter, which the others, changing the
// screen as well, stop earlier.
enum class Outside { gdtImport, launchLink, hotkey, back, signOut, practiceShowsB };

inline const char* outsideName(Outside event) {
  switch (event) {
    case Outside::gdtImport:
      return "GdtImportOfB";
    case Outside::launchLink:
      return "LaunchLinkForB";
    case Outside::hotkey:
      return "F3OnBsWindow";
    case Outside::back:
      return "BackOrClose";
    case Outside::signOut:
      return "SignOut";
    case Outside::practiceShowsB:
      return "PracticeShowsB";
  }
  return "";
}

// The send flow's composition (the consultation fixture's hosted project reached through the
// table's relay, the backend's stand-in through another, the practice systems' stand-ins holding
// their answers as await points) with the shell's order of screens, and the outside events: a
// GDT file of patient B, a FHIR launch link for B, the hotkey on the practice window once it
// shows B, the page's Back, the doctor's sign-out, and the practice system showing B unannounced.
class InterleavingFixture : public SendFlowFixture {
protected:
  static inline const QString kPatientA = QStringLiteral("Keller | Anna | 01.02.1960 | 11");
  static inline const QString kPatientB = QStringLiteral("Schmidt | Eva | 05.03.1980 | 4711");
  // What only A's documentation says: nothing of B's may ever hold it.
  static inline const QString kTextOfA = QStringLiteral("Knieschmerzen links seit dem Sturz");
  static inline const QString kFhirKey = QStringLiteral("fhir-key-praxis");
  static inline const QString kContextA = QStringLiteral("K-11");
  static inline const QString kContextB = QStringLiteral("K-4711");

public:
  // The devstack whose clients go through the table's relay (the consultation fixture, a
  // virtual base, is made with these options by the table's program).
  static HostedDevstack::Options relayedDevstack() {
    HostedDevstack::Options options;
    options.clientUrl = [](const QUrl& served) { return hostedRelay().through(served); };
    return options;
  }

protected:
  void SetUp() override {
    SendFlowFixture::SetUp();
    tablePoints().disarm();
    backendRelayPort = static_cast<quint16>(backendRelay.relayTo(backendPort).port());
    const auto hold = [](const devstack::RecordedRequest& request, std::function<void()> answer) {
      return tablePoints().enter(QString::fromLatin1(request.method) + u' ' + request.path,
                                 std::move(answer));
    };
    duria.http().holdAnswersWith(hold);
    fhir.http().holdAnswersWith(hold);
    screen.attach(eventToasts, *language);
    QObject::connect(&services, &ScreenServices::toastRequested, &services,
                     [this](const QString& kind, const QString& title, const QString&, int) {
                       if (flowRunning && aCovered()) coveredToasts.append(kind + u':' + title);
                     });
    window = sim.addWindow({.title = windowTitle(kPatientA)});
    sim.setWindowBounds(window, {0, 0, 800, 600});
    runTask(FhirSecrets::saveTrustedHost(account.store, fhir.baseAddress()));
    runTask(FhirSecrets::saveApiKey(account.store, kFhirKey));
    addFhirPatient(kContextA, QStringLiteral("Keller"), QStringLiteral("Anna"),
                   QStringLiteral("1960-02-01"), QStringLiteral("11"));
    addFhirPatient(kContextB, QStringLiteral("Schmidt"), QStringLiteral("Eva"),
                   QStringLiteral("1980-03-05"), QStringLiteral("4711"));
  }
  void TearDown() override {
    tablePoints().disarm();
    // What the case started is answered before the fixture goes: a coroutine waiting for an
    // answer must not wake up over the next case's fixture.
    waitQuiet();
    duria.http().holdAnswersWith({});
    fhir.http().holdAnswersWith({});
    shell.clear();
    screen.detach();
    SendFlowFixture::TearDown();
  }

  // The practice window's title for a patient, as the universal title patterns read it.
  static std::u16string windowTitle(const QString& identifier) {
    const QStringList parts = identifier.split(QStringLiteral(" | "));
    return (QStringLiteral("Praxis Kern \u2013 %1, %2 *%3 (45 J)")
                .arg(parts.value(0), parts.value(1), parts.value(2)))
        .toStdU16String();
  }
  void addFhirPatient(const QString& context, const QString& family, const QString& given,
                      const QString& birthDate, const QString& id) {
    fhir.addPatient(T2medCanonical::contextSystem() + u'|' + context,
                    Json{{"resourceType", "Patient"},
                         {"id", id},
                         {"birthDate", birthDate},
                         {"name", Json::array({{{"family", family}, {"given", {given}}}})}});
  }
  QString fhirLink(const QString& context) const {
    return QStringLiteral("tirva://t2med?kontextId=%1&fhirBasisUrl=%2&oAuthToken=tok-1")
        .arg(context, QString::fromUtf8(QUrl::toPercentEncoding(fhir.baseAddress())));
  }

  // ---- the scene ----

  // A's consultation from the list, with A's documentation, settled.
  ConversationPageState* openA(const Json& columns = {}) {
    Json row = columns.is_object() ? columns : Json::object();
    if (!row.contains("history")) row["history"] = kTextOfA;
    row["patientnumber"] = encrypted(kPatientA);
    patientA = seedPatient(row);
    patientId = patientA;
    navigator.push(QStringLiteral("/home"));
    navigator.push(QStringLiteral("/conversation"),
                   QVariantMap{{"patientId", patientA},
                               {"patientName", QString::fromStdString(row["patientnumber"])},
                               {"fromHotkey", false},
                               {"emrWindowHandle", static_cast<qint64>(window)}});
    ConversationPageState* page = shell.top();
    EXPECT_TRUE(waitSettled(page));
    return page;
  }
  // Until nothing the scene started is still on its way to a stand-in: the count of a flow's
  // awaits starts in quiet.
  bool waitQuiet() {
    int quietTurns = 0;
    return waitUntil([&] {
      const bool quiet = hostedRelay().idle() && backendRelay.idle();
      quietTurns = quiet ? quietTurns + 1 : 0;
      return quietTurns >= 20;
    });
  }
  // The flow's screen is alive but another screen is on top (or acts).
  bool aCovered() const {
    if (coveredScreen) return coveredScreen();
    ConversationPageState* a = screenOfA();
    return a && !a->actsOnSession();
  }
  // The screen of A, while it is on the stack.
  ConversationPageState* screenOfA() const {
    if (patientA.isEmpty()) return nullptr;
    for (ConversationPageState* page : shell.pages())
      if (page->patientId() == patientA) return page;
    return nullptr;
  }

  // ---- the outside events ----

  QCoro::Task<> outside(Outside event) {
    switch (event) {
      case Outside::gdtImport:
        co_await gdtImport.importPatient(kPatientB);
        break;
      case Outside::launchLink:
        co_await links.process(fhirLink(kContextB));
        break;
      case Outside::hotkey:
        if (onPracticeSwitch) onPracticeSwitch();
        sim.setTitle(window, windowTitle(kPatientB));
        co_await hotkeyImport.importPatient(kPatientB, static_cast<qint64>(window));
        break;
      case Outside::back:
        navigator.pop();
        break;
      case Outside::signOut:
        co_await auth.signOut();
        // As the composition forgets the practice system's contexts on signing out.
        t2medContexts.clear();
        navigator.replaceAll(QStringLiteral("/login"));
        break;
      case Outside::practiceShowsB:
        if (onPracticeSwitch) onPracticeSwitch();
        sim.setTitle(window, windowTitle(kPatientB));
        break;
    }
  }

  // The GDT file the file transfer wrote, if any.
  QString exported() {
    QFile file(exportFolder + QStringLiteral("/TIRVA.gdt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
  }

  // ---- what holds after every cell ----

  // No stored row other than A's holds A's documentation.
  void expectNothingOfAElsewhere() {
    for (const Json& row : storedPatients()) {
      const QString id = QString::number(row.at("id").get<qint64>());
      if (id == patientA) continue;
      EXPECT_FALSE(QString::fromStdString(row.dump()).contains(kTextOfA))
          << "row " << id.toStdString() << " holds A's documentation";
    }
  }
  // A screen that no longer acts neither asks nor shows anything over the screen on top.
  void expectCoveredScreenSilent() {
    EXPECT_TRUE(coveredToasts.isEmpty())
        << "toasts over another patient's screen: " << coveredToasts.join(u", ").toStdString();
    EXPECT_EQ(coveredQuestions, 0) << "a question of A's opened over another patient's screen";
  }
  // No screen left loading or busy.
  void expectNothingBusy() {
    for (ConversationPageState* page : shell.pages()) {
      EXPECT_FALSE(page->ui().isLoading()) << "a screen keeps loading";
      EXPECT_FALSE(page->send().sending()) << "a screen keeps sending";
      EXPECT_FALSE(page->send().reporting()) << "a screen keeps its report e-mail";
      EXPECT_FALSE(page->send().automationRunning()) << "a screen keeps its automation running";
    }
  }
  bool settledScreens() const {
    for (ConversationPageState* page : shell.pages()) {
      if (page->ui().isLoading() || page->send().sending() || page->send().reporting())
        return false;
    }
    return true;
  }
  // The screen on top shows and binds only its own patient, never A's documentation unless it
  // is A's.
  void expectTopScreenIsItsOwn() {
    ConversationPageState* top = shell.top();
    if (!top || top->patientId().isEmpty() || top->patientId() == patientA) return;
    if (recording.patientForm().patientId() == top->patientId()) {
      EXPECT_FALSE(recording.patientForm().form().history.contains(kTextOfA))
          << "B's screen shows A's documentation";
    }
  }

  bool flowRunning = false;                // between the flow's start and its end
  std::function<bool()> coveredScreen;     // a flow whose screen is not a consultation's
  std::function<void()> onPracticeSwitch;  // what else the practice system shows for B
  QStringList coveredToasts;
  int coveredQuestions = 0;
  EventToasts eventToasts;
  AwaitPoints& points = tablePoints();
  HeldTraffic backendRelay{points};
  HeadlessShell shell{navigator, [this](const ConsultationParameters& parameters) {
                        return new ConversationPageState(consultation.services(), parameters);
                      }};
  QString patientA;
  desktop_sim::Handle window = 0;
  ScreenContext screen{navigator};
  ApplicationWindowFocus focus{desktop, detection.windows, preferences, {}, 1};
  OpeningAnswers switchAnswers;
  ImportSwitchConfirmation confirmSwitch = [this](QString identifier) {
    return confirmImportSwitch(switchAnswers, *language, clock, recording.recording(),
                               std::move(identifier));
  };
  PatientImportService gdtImport{{clock, screen, account.client, patients.identity(), focus,
                                  [this]() -> RecordingSubsystem& { return recording; },
                                  ImportOrigin::foreign, confirmSwitch}};
  PatientImportService linkImport{{clock, screen, account.client, patients.identity(), focus,
                                   [this]() -> RecordingSubsystem& { return recording; },
                                   ImportOrigin::foreign, confirmSwitch}};
  PatientImportService hotkeyImport{{clock, screen, account.client, patients.identity(), focus,
                                     [this]() -> RecordingSubsystem& { return recording; }}};
  devstack::FhirService fhir{clock, kFhirKey, devstack::makeSelfSignedTls(folder.path())};
  TirvaDeepLinkService links{{clock, account.store, preferences, t2medContexts, screen, [this] {
                                return [this](QString identifier) {
                                  return linkImport.importPatient(std::move(identifier));
                                };
                              }}};
  CountedSecrets countedSecrets{account.store, points};
  ApiIntegrationDependencies integrations{
      navigator,
      *language,
      services,
      clock,
      preferences,
      countedSecrets,
      t2medContexts,
      fhirStatus,
      []() -> QCoro::Task<UrlProtocolStatus> {
        co_return UrlProtocolStatus{true, {}, {}};
      },
      []() -> QCoro::Task<UrlProtocolStatus> {
        co_return UrlProtocolStatus{true, {}, {}};
      },
      []() -> QCoro::Task<> { co_return; },
      [] {},
      [this]() -> QCoro::Task<CategoryList> { co_return co_await categories.value(); }};
  devstack::ScreenshotEndpoint screenshots{backend,
                                           [](const QString& token) { return !token.isEmpty(); }};
};

}  // namespace tirva::test
