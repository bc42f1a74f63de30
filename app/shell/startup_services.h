#pragma once

#include "app/patients/hotkey_service.h"
#include "app/patients/patient_import_service.h"
#include "app/transfer/gdt_file_watcher_service.h"

#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// The long-lived services that start-up creates beside the shell, and their shutdown. The
// hotkey flow and the patient import are their folders' own; the dictation's platform work (the
// key monitor's use, the overlay) comes with its subsystem.

// The speech-to-cursor diagnostic log: one line per mark, in the file resolved by warmUp.
class DiagnosticBreadcrumbLogger {
public:
  using PathResolver = std::function<QString()>;
  DiagnosticBreadcrumbLogger(const Clock& clock, PathResolver resolvePath);

  // Resolves the file once. When its folder cannot be had, the failure is logged and reported
  // to the crash reporter, and the log stays off for the run; start-up goes on.
  void warmUp();
  // Appends "<time> [<area>] <event>: <message>"; resolves the path first when needed; write
  // failures are ignored.
  void mark(const QString& area, const QString& event, const QString& message);

private:
  const Clock& clock_;
  PathResolver resolvePath_;
  QString path_;
  bool resolved_ = false;
};

// Dictation into whichever field has the keyboard focus.
class SpeechToCursor {
public:
  using PasteCallback = std::function<bool()>;
  QCoro::Task<> initialize();
  QCoro::Task<> dispose();
  void setInAppPasteCallback(PasteCallback callback) { paste_ = std::move(callback); }
  bool hasInAppPasteCallback() const { return static_cast<bool>(paste_); }
  bool isDisposed() const { return disposed_; }

private:
  PasteCallback paste_;
  bool disposed_ = false;
};

// The in-app paste of speech-to-cursor: pastes into the application's keyboard-focused field
// when it has a paste action, and answers whether it did.
bool pasteIntoFocusedField();

// The slots that start-up fills and shutdown empties; each is empty until its step has run.
struct AppServices {
  std::unique_ptr<PatientImportService> patientImport;
  std::unique_ptr<HotkeyService> hotkey;
  std::unique_ptr<SpeechToCursor> speechToCursor;
  // The watcher of the import folder; the shell starts it after the first frame.
  std::unique_ptr<GDTFileWatcherService> gdtImport;
  // Stops the GDT import service; empty until it exists.
  std::function<QCoro::Task<>()> disposeGdtImport;
};

// Starts the disposals of what exists, in order (hotkey, speech-to-cursor, GDT import), then
// disposes the global state container. A second call does nothing more.
void disposeAppServices(AppServices& services);

}  // namespace tirva
