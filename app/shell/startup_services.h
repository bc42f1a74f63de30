#pragma once

#include "app/auth/auth_service.h"
#include "app/dictation/diagnostic_breadcrumb_logger.h"
#include "app/dictation/speech_to_cursor.h"
#include "app/patients/hotkey_service.h"
#include "app/patients/patient_import_service.h"
#include "app/platform/audio/qt_audio_capture.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/recording/audio/test_audio_capture.h"
#include "app/transfer/gdt_file_watcher_service.h"
#include "app/transfer/gdt_import_folder.h"

#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class HostedClient;
class LocalDataOwners;
class SecureStore;

// The long-lived services that start-up creates beside the shell, and their shutdown. The
// hotkey flow, the patient import and the dictation are their folders' own.

// What the dictation needs beside the run's services: its own token source over the hosted
// client, the microphone, the sample consultation for runs without one, and the audio
// helper's diagnostic file.
struct DictationPlatform {
  DictationPlatform(HostedClient& client, SecureStore& secureStore, LocalDataOwners& localData,
                    Clock& clock);
  AuthService auth;
  QtAudioCaptureBackend microphone;
  TestAudioCaptureBackend testAudio;
  FileDiagnosticLog audioDiagnostics;
};

// The in-app paste of speech-to-cursor: pastes into the application's keyboard-focused field
// when it has a paste action, and answers whether it did.
bool pasteIntoFocusedField();

// The slots that start-up fills and shutdown empties; each is empty until its step has run.
struct AppServices {
  std::unique_ptr<PatientImportService> patientImport;
  std::unique_ptr<HotkeyService> hotkey;
  std::unique_ptr<SpeechToCursor> speechToCursor;
  // The import folder's file-system calls, off the UI thread; outlives the watcher.
  std::unique_ptr<GdtImportFolder> gdtImportFolder;
  // The watcher of the import folder; the shell starts it after the first frame.
  std::unique_ptr<GDTFileWatcherService> gdtImport;
  // Stops the GDT import service; empty until it exists.
  std::function<QCoro::Task<>()> disposeGdtImport;
};

// Starts the disposals of what exists, in order (hotkey, speech-to-cursor, GDT import), then
// disposes the global state container. A second call does nothing more.
void disposeAppServices(AppServices& services);

}  // namespace tirva
