#pragma once

#include "app/auth/auth_service.h"
#include "app/auth/secret_clipboard.h"
#include "app/auth/sign_in_screen_state.h"
#include "app/auth/update_service.h"
#include "app/backup/backup_services.h"
#include "app/connectors/word/word_import_service.h"
#include "app/consultation/letter_import/word_letter_import.h"
#include "app/documentation/documentation_services.h"
#include "app/notices/external_link.h"
#include "app/notices/notice_services.h"
#include "app/patients/patient_services.h"
#include "app/platform/audio/qt_audio_capture.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/recording/recording_subsystem.h"
#include "app/shell/screen_services.h"
#include "app/shell/startup.h"
#include "app/templates/quick_template_repository.h"
#include "app/templates/template_services.h"

#include <functional>
#include <memory>

namespace tirva {

class CategoryConfigurationService;
class CategoryConfigurationsState;
class Clock;
class LanguageState;
class LocalDataOwners;
class Navigator;
class PreferencesStore;
class ScreenNavigation;
class SecureStore;
class ToastSink;
class WordImportNotifier;

// What the screens work with, created once the hosted client exists.
struct ScreenWiring {
  // `recording` is read at each use: the state container builds the subsystem after the screens.
  ScreenWiring(AppRuntime& runtime, Navigator& navigator, SecureStore& secureStore,
               LocalDataOwners& localData, Clock& clock, PreferencesStore& preferences,
               BackupServices& backup, LanguageState& language,
               CategoryConfigurationsState& categories,
               std::function<RecordingSubsystem&()> recording);

  static ScreenHooks hooksFor(CategoryConfigurationService& categories);

  AuthService auth;
  SecretClipboard clipboard;
  std::unique_ptr<InstallerSignatureCheck> installerSignature;
  DetachedProgramStarter programs;
  UpdateService updates;
  ScreenServices services;
  SignInServices signIn;
  DocumentationServices documentation;
  DesktopLinkOpener links;
  NoticeWiring notices;
  PatientWiring patients;
  TemplateServices templates;
};

// The platform pieces of the recording subsystem, created once the hosted client exists. They
// outlive the state container that holds the subsystem.
struct RecordingWiring {
  RecordingWiring(AppRuntime& runtime, SecureStore& secureStore, LocalDataOwners& localData,
                  Clock& clock);

  RecordingPlatform platform(AppRuntime& runtime, Clock& clock, PreferencesStore& preferences,
                             ToastSink& toasts, const ScreenNavigation& navigation);

  AuthService auth;
  QtAudioCaptureBackend capture;
  FileDiagnosticLog diagnostics;
};

// The hotkey's letter import in the mode "word_com", made once the screens exist.
struct LetterImportWiring {
  LetterImportWiring(AppRuntime& runtime, ScreenServices& screens, WordImportNotifier& pending,
                     Clock& clock, LanguageState& language);

  QuickTemplateRepository templates;
  WordImportService scanner;
  WordLetterImport road;
};

}  // namespace tirva
