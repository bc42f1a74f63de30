#pragma once

#include "app/connectors/fhir/fhir_client.h"
#include "app/connectors/rest/duria_casefile_sender.h"
#include "app/connectors/word/word_output_service.h"
#include "app/core/just_sent_flag.h"
#include "app/recording/socket/resilient_web_socket.h"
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

#include <functional>

namespace tirva {

class AutomationConfigLoader;
class AutomationDataService;
class AutomationService;
class CategoryConfigurationsState;
class CredentialStore;
class DialogHost;
class FhirExportStatusNotifier;
class HostedClient;
class PatientNameCrypto;
class RecordingSubsystem;
class ScreenNavigation;
class SecureStore;
class T2medContextStore;
class ToastSink;
struct ConsultationSendServices;
struct PatientDetection;

// What the composition root hands the send flow.
struct SendFlowPlatform {
  Clock& clock;
  PreferencesStore& preferences;
  HostedClient& client;
  SecureStore& secrets;
  ScreenNavigation& navigation;
  ToastSink& toasts;
  DialogHost& dialogs;  // the API send's retry, the word-processor send's guard
  const LanguageState& language;
  RecordingSubsystem& recording;
  CategoryConfigurationsState& categories;
  PatientNameCrypto& crypto;
  CredentialStore& credentials;
  AutomationDataService& automationData;
  AutomationConfigLoader& configLoader;
  PatientDetection& detection;
  AutomationService& automation;
  ConsultationSendServices& consultation;
  std::function<ExportPickupNotifier&()> pickup;
  // The FHIR practice system's contexts (from its deep links) and the last export's status.
  T2medContextStore& t2medContexts;
  FhirExportStatusNotifier& fhirStatus;
  TokenProvider token;
  std::function<QString()> httpBase;
  // The doctor's choice among practice-system windows.
  WindowChooser chooseWindow;
  // The runner of the recorded sequence ("native").
  SequenceExecutor& sequenceExecutor;
  // A new, unconnected client for the browser record ("cdp").
  std::function<std::shared_ptr<CdpClient>()> makeBrowserClient;
  // The target-cache warm-up ahead of a native send, not awaited.
  std::function<void()> warmTargetCache;
  // Set after every successful send; the home screen reads and clears it.
  JustSentFlag& justSent;
};

// The send flow and its routes for the run.
class SendFlowWiring {
public:
  explicit SendFlowWiring(SendFlowPlatform platform);
  SendFlowWiring(const SendFlowWiring&) = delete;
  SendFlowWiring& operator=(const SendFlowWiring&) = delete;

  SendFlow& flow() { return flow_; }

private:
  DocumentationExportService exports_;
  ExportPatientSource exportPatients_;
  SendCompletion completion_;
  SavedSequenceSetup sequenceSetup_;
  FileTransferRoute fileTransfer_;
  DuriaCasefileSender casefiles_;
  FhirClient fhir_;
  ApiSendRoute api_;
  BrowserSendRoute browser_;
  WordOutputService wordOutput_;
  WordComSendRoute wordProcessor_;
  SequenceSendRoute sequence_;
  ReportEmailService reports_;
  ReportEmailFlow reportEmail_;
  SendFlow flow_;
};

}  // namespace tirva
