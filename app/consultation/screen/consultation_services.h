#pragma once

#include "app/consultation/cards/flush_edits_signal.h"
#include "app/consultation/cards/rerun_categorization_service.h"
#include "app/consultation/letter_import/word_import.h"
#include "app/consultation/screen/bound_template.h"
#include "app/consultation/screen/doctor_name_history.h"
#include "app/consultation/screen/quick_template_presence.h"
#include "app/consultation/screen/usage_events_service.h"
#include "app/consultation/send/consultation_send_flow.h"
#include "app/consultation/sidebar/no_audio_warning.h"
#include "app/consultation/sidebar/warning_sounds.h"
#include "app/ui/screen_state.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AudioCaptureBackend;
class CategoryConfigurationsState;
class Clock;
class CodeCatalogs;
class ConversationPageState;
class CredentialStore;
class Desktop;
class HostedClient;
class LanguageState;
class OutputModeNotifier;
class PatientCache;
class PatientNameCrypto;
class PreferencesStore;
class RecordingSubsystem;
class ScreenNavigation;
class ToastSink;

// Reads the quick template bound to a patient; none when there is none.
using BoundTemplateSource = std::function<QCoro::Task<std::optional<BoundTemplate>>(QString)>;
// The letter import's template step, run when the screen has opened and whenever a new letter
// import is pending; answers whether it took an import (the screen then starts no recording of
// its own). Main sets WordImportFlow's; until then nothing is imported.
using LetterImportStep = std::function<QCoro::Task<bool>(ConversationPageState&)>;

// What the composition root hands the consultation screens: the run's services and state
// holders, which all outlive the screens.
struct ConsultationPlatform {
  ScreenNavigation& navigation;
  LanguageState& language;
  ToastSink& toasts;
  Clock& clock;
  PreferencesStore& preferences;
  HostedClient& client;
  CredentialStore& credentials;
  PatientNameCrypto& crypto;
  PatientCache& cache;
  RecordingSubsystem& recording;
  OutputModeNotifier& outputMode;
  CategoryConfigurationsState& categories;
  AudioCaptureBackend& capture;
  CodeCatalogs& codeCatalogs;
  Desktop& desktop;                   // its sounds: the screen's warnings
  std::function<QString()> httpBase;  // AppConfig::baseApiUrl: usage events, re-categorisation
  QString noAudioCueFile;             // the cue's WAV file (noAudioCuePath())
};

// What the send side of the screen shares for the run: the flush counter the documentation
// cards watch, the doctor-name history of the report e-mail, and the send flow.
struct ConsultationSendServices {
  FlushEditsSignal& flushEdits;
  DoctorNameHistory& doctorNames;
  ConsultationSendFlow* flow;  // never null
};

// What the consultation screen works with: the platform, the holders and services its screens
// share, and the seams of the quick templates, the letter import and the send.
struct ConsultationServices : ConsultationPlatform {
  WordImportNotifier& wordImports;
  QuickTemplatePresence& quickTemplates;
  RerunCategorizationService& recategorization;
  UsageEventsService& usageEvents;
  NoAudioWarning& noAudioWarning;
  WarningSounds& warningSounds;
  BoundTemplateSource fetchBoundTemplate;
  LetterImportStep applyBoundTemplate;
  ConsultationSendServices send;
  // Empties the UI automation's element cache (a new patient's window); none until composed.
  std::function<void()> clearTargetCache;
  // The screen part that bound the session to its patient last: a screen that goes clears the
  // session's patient only while that binding is still its own (another screen of the same
  // patient may have bound it again).
  QPointer<QObject> sessionBinder;
};

// The consultation screen's services for the run: the pending letter import, the quick
// template presence, the re-categorisation, the usage events, the no-audio switch and the
// warning sounds, the send pieces it shares across screens, and the factory of its state. Until
// the send flow is set, every send and report e-mail says it is not available.
class ConsultationWiring {
public:
  explicit ConsultationWiring(ConsultationPlatform platform);
  ConsultationWiring(const ConsultationWiring&) = delete;
  ConsultationWiring& operator=(const ConsultationWiring&) = delete;

  ConsultationServices& services() { return services_; }
  WordImportNotifier& wordImports() { return wordImports_; }
  // The send flow every screen uses from now on.
  void setSendFlow(ConsultationSendFlow& flow) { services_.send.flow = &flow; }
  // The letter import step every screen runs from now on.
  void setLetterImportStep(LetterImportStep step) {
    services_.applyBoundTemplate = std::move(step);
  }
  // What every screen runs when its patient changes, from now on.
  void setTargetCacheClear(std::function<void()> clear) {
    services_.clearTargetCache = std::move(clear);
  }
  NoAudioWarning& noAudioWarning() { return noAudioWarning_; }
  // "ConversationPage", the screen of "/conversation".
  QList<ScreenStateFactory> screenStates();
  // The hotkey's start for the loaded patient: the consultation screen on top that shows
  // `patientId` starts its recording as its record button would (its callbacks, microphone and
  // documentation styles). Without such a screen, or while a session runs, nothing starts.
  QCoro::Task<> startRecordingOnShownScreen(QString patientId);

private:
  QList<QPointer<ConversationPageState>> screens_;  // those made so far; gone ones are null
  WordImportNotifier wordImports_;
  QuickTemplatePresence quickTemplates_;
  RerunCategorizationService recategorization_;
  FlushEditsSignal flushEdits_;
  DoctorNameHistory doctorNames_;
  UnavailableSendFlow unavailableSendFlow_;
  UsageEventsService usageEvents_;
  NoAudioWarning noAudioWarning_;
  WarningSounds warningSounds_;
  ConsultationServices services_;
};

}  // namespace tirva
