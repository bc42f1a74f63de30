/*
 * Builds the services that the consultation screens share for the run, bundles references to them
 * with the platform, and makes the screens that work with that bundle. It also remembers the
 * screens it made, so that a start by hotkey can be handed to the one on top.
 */
#include "app/consultation/screen/consultation_services.h"

#include "app/consultation/screen/conversation_page_state.h"
#include "app/platform/base/log.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/recording_state.h"

#include <utility>

namespace tirva {

// The bundle is filled by position: the platform part first, then the fields in their declared
// order, with empty braces for the letter import step, the cache clearing and the session binder.
// It refers to the members listed above it, so services_ must stay the last member.
ConsultationWiring::ConsultationWiring(ConsultationPlatform platform)
    : quickTemplates_(platform.client),
      recategorization_(platform.clock, platform.client, platform.httpBase),
      doctorNames_(platform.client),
      usageEvents_(platform.clock, platform.client, platform.httpBase),
      noAudioWarning_(platform.preferences),
      warningSounds_(platform.desktop, platform.noAudioCueFile),
      services_{platform,
                wordImports_,
                quickTemplates_,
                recategorization_,
                usageEvents_,
                noAudioWarning_,
                warningSounds_,
                [&client = platform.client](QString templateId) {
                  // The capture refers to the client itself, not to the platform parameter, which
                  // is gone once the constructor returns.
                  return fetchBoundTemplate(client, std::move(templateId));
                },
                {},
                {flushEdits_, doctorNames_, &unavailableSendFlow_},
                {},
                {}} {}

QList<ScreenStateFactory> ConsultationWiring::screenStates() {
  return {{QStringLiteral("ConversationPage"), [this](const QVariant& arguments) {
             // Drops the entries of destroyed screens before adding a new one. The list only
             // watches the screens and does not own them.
             screens_.removeAll(nullptr);
             auto* screen = new ConversationPageState(
                 services_, ConsultationParameters::fromRouteArguments(arguments));
             screens_.append(screen);
             return screen;
           }}};
}

QCoro::Task<> ConsultationWiring::startRecordingOnShownScreen(QString patientId) {
  const RecordingState state = services_.recording.recording().state().state;
  if (state != RecordingState::idle) {
    logInfo(QStringLiteral("[RECORDING] Warning: Already in state %1, ignoring start request")
                .arg(recordingStateName(state)));
    co_return;
  }
  for (const QPointer<ConversationPageState>& screen : std::as_const(screens_)) {
    if (screen && screen->isTopRoute() && screen->patientId() == patientId) {
      // The list may change while this waits, so the loop must not go on afterwards; the return
      // right after the await ensures that.
      co_await screen->startRecording();
      co_return;
    }
  }
  logInfo(QStringLiteral("[RECORDING] No consultation screen on top shows patient ") + patientId);
}

}  // namespace tirva
