#pragma once

#include "app/consultation/bound_template.h"
#include "app/consultation/quick_template_presence.h"
#include "app/consultation/rerun_categorization_service.h"
#include "app/consultation/word_import.h"
#include "app/ui/screen_state.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AudioCaptureBackend;
class CategoryConfigurationsState;
class Clock;
class ConversationPageState;
class CredentialStore;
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
// its own). It comes with the word-processor connector; until then nothing is imported.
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
  std::function<QString()> apiBase = {};  // AppConfig::baseApiUrl, for the re-categorisation
};

// What the consultation screen works with: the platform, the holders and services its screens
// share, and the seams of the quick templates and the letter import.
struct ConsultationServices : ConsultationPlatform {
  WordImportNotifier& wordImports;
  QuickTemplatePresence& quickTemplates;
  RerunCategorizationService& recategorization;
  BoundTemplateSource fetchBoundTemplate;
  LetterImportStep applyBoundTemplate;
};

// The consultation screen's services for the run: the pending letter import, the quick
// template presence and the re-categorisation it shares across screens, and the factory of its
// state.
class ConsultationWiring {
public:
  explicit ConsultationWiring(ConsultationPlatform platform);
  ConsultationWiring(const ConsultationWiring&) = delete;
  ConsultationWiring& operator=(const ConsultationWiring&) = delete;

  ConsultationServices& services() { return services_; }
  WordImportNotifier& wordImports() { return wordImports_; }
  // "ConversationPage", the screen of "/conversation".
  QList<ScreenStateFactory> screenStates();

private:
  WordImportNotifier wordImports_;
  QuickTemplatePresence quickTemplates_;
  RerunCategorizationService recategorization_;
  ConsultationServices services_;
};

}  // namespace tirva
