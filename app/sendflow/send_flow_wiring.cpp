/*
 * Builds the send flow's object graph from the platform services: the exporters and clients first,
 * then the transfer routes that use them, and last the flow that hands a send to one of the
 * routes. File transfer and the API route share one source of export patients, and the flow and
 * the sequence route share one saved sequence setup. The flow's references to the routes and the
 * completion point at members of this object, so they hold only while it lives.
 */
#include "app/sendflow/send_flow_wiring.h"

#include "app/connectors/word/word_com_bindings.h"
#include "app/consultation/screen/consultation_services.h"
#include "app/detection/patient_detection.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"

namespace tirva {

// Members are initialised in the order the header declares them, whatever the order written here,
// so a member must be declared after those it is given; flow_ comes last and is destroyed first.
// The report-email lambda keeps `this` and reaches reportEmail_ only when called, so the object
// must stay at one address.
SendFlowWiring::SendFlowWiring(SendFlowPlatform platform)
    : exports_(platform.clock),
      exportPatients_(platform.crypto, platform.credentials, platform.language),
      completion_({platform.clock, platform.preferences, platform.client, platform.navigation,
                   platform.toasts, platform.language, platform.justSent}),
      sequenceSetup_(platform.automationData),
      fileTransfer_(
          {platform.preferences, exports_, exportPatients_, platform.pickup, platform.language}),
      casefiles_(platform.secrets, platform.clock),
      fhir_(platform.clock, platform.secrets),
      api_({platform.preferences,
            exportPatients_,
            casefiles_,
            {platform.secrets, platform.t2medContexts, fhir_, platform.fhirStatus, platform.clock},
            platform.dialogs,
            platform.language}),
      browser_({platform.preferences, platform.clock, platform.language}),
      wordOutput_(platform.clock, docfillLibraryFile()),
      wordProcessor_(
          {wordOutput_, platform.toasts, platform.dialogs, platform.language, platform.categories}),
      sequence_({platform.preferences, sequenceSetup_, platform.sequenceExecutor,
                 platform.detection.validator, platform.detection.windows, platform.language,
                 platform.clock}),
      reports_(platform.clock, platform.token, platform.httpBase),
      reportEmail_({platform.clock, platform.preferences, platform.secrets,
                    platform.recording.patientForm(), platform.consultation.doctorNames, reports_,
                    platform.detection.browser, platform.language}),
      flow_({platform.preferences,
             platform.recording,
             platform.consultation.flushEdits,
             platform.categories,
             sequenceSetup_,
             {platform.configLoader, platform.detection.windows, platform.detection.validator,
              platform.automation, platform.chooseWindow, platform.language},
             {fileTransfer_, api_, browser_, wordProcessor_, sequence_},
             completion_,
             [this](StateGuard<ConversationPageState> page) { return reportEmail_.run(page); },
             {platform.makeBrowserClient, platform.detection.activeCdp, platform.detection.browser},
             platform.warmTargetCache}) {}

}  // namespace tirva
