#pragma once

#include "app/config/api_integration_configuration.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/connectors/fhir/fhir_client.h"
#include "app/connectors/fhir/fhir_export_status.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/connectors/rest/duria_casefile_sender.h"
#include "app/connectors/rest/duria_client.h"
#include "app/connectors/word/word_output_service.h"
#include "app/connectors/word/word_send_guard_state.h"
#include "app/core/just_sent_flag.h"
#include "app/detection/patient_detection.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "app/sendflow/api_send_route.h"
#include "app/sendflow/browser_send_route.h"
#include "app/sendflow/export_inputs.h"
#include "app/sendflow/file_transfer_route.h"
#include "app/sendflow/report_email_flow.h"
#include "app/sendflow/report_email_service.h"
#include "app/sendflow/send_completion.h"
#include "app/sendflow/send_flow.h"
#include "app/sendflow/sequence_route.h"
#include "app/sendflow/word_com_route.h"
#include "app/transfer/documentation_export_service.h"
#include "app/transfer/export_pickup_notifier.h"
#include "app/ui/dialog_host.h"
#include "devstack/backend/report_sender_endpoint.h"
#include "devstack/practice/duria_service.h"
#include "native/desktop_sim/desktop_sim.h"
#include "tests/support/await_points.h"
#include "tests/support/held_calls.h"
#include "tests/support/simulated_automation_service.h"

#include "tests/consultation/consultation_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

namespace tirva::test {

// A time column of a stored row; invalid when the column is empty.
inline QDateTime storedTime(const Json& row, const char* column) {
  if (!row.contains(column) || !row.at(column).is_string()) return {};
  return QDateTime::fromString(QString::fromStdString(row.at(column).get<std::string>()),
                               Qt::ISODateWithMs);
}

// The recorded automation as the test scripts it; a test can hold its runs open (the screen may
// close meanwhile).
class ScriptedSequence final : public SequenceSetupSource, public SequenceExecutor {
public:
  QList<SequenceAction> actions;
  std::optional<GroupExecutionConfig> groups;
  ExecutionResult result = ExecutionResult::succeeded(std::nullopt);
  QList<PatientFormData> runForms;
  QList<quint64> runWindows;
  SequenceExecutor* runner = nullptr;  // the application's executor, when a test runs it for real
  AwaitPoints* points = nullptr;       // each call is an await point of a table's flow
  std::function<void()> onRun;         // told as a run starts, before its awaits
  HeldCalls heldRuns;

  QCoro::Task<QList<SequenceAction>> loadSequenceActions() override {
    if (points) co_await points->pass(QStringLiteral("sequence actions load"));
    QList<SequenceAction> copy = actions;  // a member awaited back would be moved out
    co_return copy;
  }
  QCoro::Task<std::optional<GroupExecutionConfig>> loadGroupExecutionConfig() override {
    if (points) co_await points->pass(QStringLiteral("sequence groups load"));
    std::optional<GroupExecutionConfig> copy = groups;
    co_return copy;
  }
  QCoro::Task<ExecutionResult> executeSequence(QList<SequenceAction> run, WindowHandle window,
                                               bool clearCache,
                                               std::optional<GroupExecutionConfig> groups,
                                               SequenceRunInputs inputs) override {
    // The run starts at once; its own waits come while it runs.
    if (onRun) onRun();
    if (points) co_await points->pass(QStringLiteral("sequence run"));
    runForms.append(inputs.formData.value_or(PatientFormData()));
    runWindows.append(window);
    co_await heldRuns.pass();
    if (runner)
      co_return co_await runner->executeSequence(std::move(run), window, clearCache,
                                                 std::move(groups), std::move(inputs));
    ExecutionResult copy = result;
    co_return copy;
  }
};

// A route that notes what the patient's stored row held when it was called, then sends; a
// test can hold its answer once the send is done (the screen may close meanwhile).
class ObservedRoute final : public SendRoute {
public:
  ObservedRoute(SendRoute& inner, std::function<Json()> storedRow)
      : inner_(inner), storedRow_(std::move(storedRow)) {}

  QList<Json> rowsAtCall;
  QList<PatientFormData> forms;
  HeldCalls heldAnswers;

  QCoro::Task<RouteOutcome> send(RouteRequest request) override {
    rowsAtCall.append(storedRow_());
    forms.append(request.form);
    RouteOutcome outcome = co_await inner_.send(std::move(request));
    co_await heldAnswers.pass();
    co_return outcome;
  }

private:
  SendRoute& inner_;
  std::function<Json()> storedRow_;
};

// Answers the word-processor send's guard as it opens: confirmed with its preset choice, and
// records which rows it offered ticked.
class GuardAnswers final : public DialogHost {
public:
  QList<QStringList> offeredChosen;

  bool showDialog(QObject* state, const QString&) override {
    auto* guard = qobject_cast<WordSendGuardState*>(state);
    if (!guard) return false;
    offeredChosen.append(guard->chosen());
    guard->confirm();
    guard->deleteLater();
    return true;
  }
};

// The send flow composed as the application composes it, over the consultation fixture, the
// process's simulated desktop (the one the UI automation library drives) with its UI automation,
// the backend's report stand-in, the REST practice system's stand-in, the simulated word processor
// and a scripted automation sequence. The consultation fixture is a virtual base (see the
// consultation screen's fixture).
class SendFlowFixture : public virtual ConsultationFixture {
protected:
  void SetUp() override {
    ConsultationFixture::SetUp();
    sim.reset();
    CategoryConfigurationService::clearCache();
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
    consultation.setSendFlow(flow);
    QDir().mkpath(exportFolder);
  }
  void TearDown() override {
    ConsultationFixture::TearDown();
    resetConfigPathForTesting();
    CategoryConfigurationService::clearCache();
    sim.reset();
  }

  void seedCategories(const QStringList& keys) {
    Json rows = Json::array();
    for (qsizetype i = 0; i < keys.size(); ++i)
      rows.push_back({{"user_id", account.id},
                      {"category_key", keys[i]},
                      {"display_name", keys[i].toUpper()},
                      {"display_order", i}});
    devstack.control("POST", "/rows", Json{{"table", "user_report_categories"}, {"rows", rows}});
  }
  void writeAutomationConfig(const Json& document) {
    const QString path = automationConfigPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toJsonBytes(document));
  }
  void configureFileTransfer(const char* format = "gdt") {
    const Json config{{"importFolder", folder.filePath("import").toStdString()},
                      {"exportFolder", exportFolder.toStdString()},
                      {"archiveFolder", folder.filePath("archive").toStdString()},
                      {"exportPrefix", "TIRVA"},
                      {"exportExtension", ".gdt"},
                      {"encoding", "utf-8"},
                      {"format", format}};
    runTask(preferences.setString(QStringLiteral("file_transfer_configuration"),
                                  QString::fromUtf8(toJsonBytes(config))));
  }
  // Mode "api" to the REST stand-in with `topics` (category key to topic); the practice's
  // login stored unless told otherwise.
  void configureDuria(const Json& topics, bool storeLogin = true) {
    const Json config{{"activeProvider", "duria"},
                      {"duria",
                       {{"baseUrl", duria.baseUrl().toString()},
                        {"applicationId", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"},
                        {"categoryTopicMap", topics}}}};
    runTask(preferences.setString(ApiIntegrationConfiguration::kPreferenceKey,
                                  QString::fromUtf8(toJsonBytes(config))));
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("api")));
    if (!storeLogin) return;
    runTask(account.store.write(DuriaClient::kUsernameKey, kDuriaUser));
    runTask(account.store.write(DuriaClient::kPasswordKey, kDuriaPassword));
  }
  ConversationPageState* openPatient(const QString& identifier, const Json& columns) {
    const QString ciphertext = encrypted(identifier);
    Json row = columns;
    row["patientnumber"] = ciphertext;
    patientId = seedPatient(row);
    ConversationPageState* page = openFromList(patientId, ciphertext);
    EXPECT_TRUE(waitSettled(page));
    return page;
  }
  // What the screen hands over for `page` once the doctor confirmed: the saved form, bound to
  // the patient, template and ICD provenance the session holds now.
  SendAction confirmedAction(const ConversationPageState& page) {
    SendAction action;
    action.form = recording.patientForm().form();
    action.binding = {page.patientId(), recording.recording().templateBinding(),
                      recording.icdProvenance().provenance(), std::nullopt};
    return action;
  }
  // The route stack is "/home" alone.
  bool onlyHome() const {
    return navigator.depth() == 1 && navigator.currentRouteName() == QLatin1String("/home");
  }

  desktop_sim::Desktop& sim = desktop_sim::shared();
  Desktop desktop{createSimulatedNativeDesktop(sim)};
  SimulatedAutomationService automation{sim, [this] { return folder.filePath("automation.log"); }};
  AutomationConfigLoader loader{clock};
  PatientDetection detection{{clock, preferences, loader, desktop, automation}};
  ScriptedSequence sequence;
  QList<QList<WindowInfo>> windowChoices;  // what the doctor was asked to choose from

  QString exportFolder = folder.filePath("export");
  JustSentFlag justSent;
  DocumentationExportService exports{clock};
  ExportPatientSource exportPatients{patients.crypto(), patients.credentials(), *language};
  ExportPickupNotifier pickup{clock, preferences};
  SendCompletion completion{
      {clock, preferences, account.client, navigator, services, *language, justSent}};
  FileTransferRoute fileRoute{{preferences, exports, exportPatients,
                               [this]() -> ExportPickupNotifier& { return pickup; }, *language}};
  ObservedRoute observedFileRoute{fileRoute, [this] { return storedPatient(patientId); }};
  static inline const QString kDuriaUser = QStringLiteral("praxis-weber");
  static inline const QString kDuriaPassword = QStringLiteral("geheim-7");
  devstack::DuriaService duria{clock, kDuriaUser, kDuriaPassword};
  DuriaCasefileSender casefiles{account.store, clock};
  T2medContextStore t2medContexts{clock};
  FhirClient fhirClient{clock, account.store};
  FhirExportStatusNotifier fhirStatus{clock};
  ApiSendRoute apiRoute{{preferences,
                         exportPatients,
                         casefiles,
                         {account.store, t2medContexts, fhirClient, fhirStatus, clock},
                         services,
                         *language}};
  BrowserSendRoute browserRoute{{preferences, clock, *language}};
  QNetworkAccessManager browserNetwork;
  CdpEndpoint browserCheckEndpoint;  // where the practice check's browser client connects
  GuardAnswers wordDialogs;
  WordOutputService wordOutput{clock, QStringLiteral(DOCFILL_LIBRARY_FILE)};
  WordComSendRoute wordRoute{{wordOutput, services, wordDialogs, *language, categories}};
  SequenceSendRoute sequenceRoute{
      {preferences, sequence, sequence, detection.validator, detection.windows, *language, clock}};
  devstack::ReportSenderEndpoint reportEndpoint{
      backend, [](const QString& token) { return !token.isEmpty(); }};
  ReportEmailService reports{clock, [this] { return auth.getValidToken(); },
                             [this] { return httpBase(); }};
  ReportEmailFlow reportEmail{{clock, preferences, account.store, recording.patientForm(),
                               consultation.services().send.doctorNames, reports, detection.browser,
                               *language}};
  SendFlow flow{
      {preferences,
       recording,
       consultation.services().send.flushEdits,
       categories,
       sequence,
       {loader, detection.windows, detection.validator, automation,
        [this](QList<WindowInfo> windows, QString) -> QCoro::Task<std::optional<WindowInfo>> {
          windowChoices.append(windows);
          co_return std::nullopt;
        },
        *language},
       {observedFileRoute, apiRoute, browserRoute, wordRoute, sequenceRoute},
       completion,
       [this](StateGuard<ConversationPageState> page) { return reportEmail.run(page); },
       {[this] { return std::make_shared<CdpClient>(clock, browserNetwork, browserCheckEndpoint); },
        detection.activeCdp, detection.browser},
       [this] { ++targetCacheWarmUps; }}};
  QString patientId;
  int targetCacheWarmUps = 0;
};

}  // namespace tirva::test
