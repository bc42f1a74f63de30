// Fuzz target of what the backend sends during a recording session: text frames, one per line
// of the input, handled by the coordinator of a recording consultation into the form, the
// field protection and the session's state holders, then saved to the patient's row. The first
// byte picks the user's categories (bits 0-1: not loaded, the standard ones, custom ones), a
// template that fills history and findings (bit 0x10) and a history the doctor typed (bit
// 0x20). Besides crashes and sanitizer findings it checks that no message moves the form to
// another patient and that what is saved is what the form shows.
#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/log.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/coordinator/web_socket_coordinator.h"
#include "app/recording/dictation/field_live_transcript_state.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_save_queue.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/session_phase_state.h"
#include "app/recording/session_state/translation_state.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"
#include "tests/recording/fake_patient_row_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

const QString kPatient = QStringLiteral("patient-4711");

const std::optional<QStringList> kCategoryChoices[] = {
    std::nullopt,
    QStringList{QStringLiteral("history"), QStringLiteral("findings"), QStringLiteral("diagnosis"),
                QStringLiteral("icd"), QStringLiteral("ebmleistung"),
                QStringLiteral("opIndikation")},
    QStringList{QStringLiteral("hno_befund"), QStringLiteral("history"),
                QStringLiteral("privatleistung"), QStringLiteral("transcript")},
    QStringList{},
};

void require(bool promise) {
  if (!promise) std::abort();
}

class NoDiagnostics final : public tirva::DiagnosticLog {
public:
  void write(const QString&) override {}
};

class NoPermission final : public tirva::MicrophonePermissionFacility {
public:
  QCoro::Task<std::optional<tirva::MicrophonePermission>> request() override {
    co_return std::nullopt;
  }
};

class NoDurations final : public tirva::StoredDurationReader {
public:
  QCoro::Task<std::optional<qint64>> storedSeconds(QString) override { co_return std::nullopt; }
};

// What lives as long as the program: the application object and the preferences file.
struct Process {
  int argc = 1;
  char name[16] = "session_fuzz";
  char* argv[2] = {name, nullptr};
  QCoreApplication application{argc, argv};
  QTemporaryDir folder;
  tirva::SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("prefs.ini"))};
};
// Never destroyed: Qt's own globals are gone by the time the program's static objects go.
Process* process = nullptr;

// The consultation screen's session parts, wired as the screen wires them, for one input.
struct Consultation {
  explicit Consultation(std::optional<QStringList> categories)
      : categoryKeys(std::move(categories)) {
    store.addRow(kPatient);
    form.setPatientId(kPatient);
    session.setPatientId(kPatient);
  }

  tirva::ManualClock clock;
  tirva::FakeAudioCaptureBackend capture;
  NoDiagnostics diagnostics;
  NoPermission permission;
  NoDurations durations;
  tirva::test::FakePatientRowStore store{clock};
  tirva::FieldProtectionNotifier protection;
  tirva::IcdProvenanceNotifier icdProvenance;
  tirva::VoiceModeNotifier voiceMode{clock};
  tirva::SessionPhaseNotifier sessionPhase;
  tirva::TranslationNotifier translation;
  tirva::FieldLiveTranscriptState fieldLiveTranscript;
  tirva::PatientFormService form{clock, store, {protection, icdProvenance, voiceMode}};
  tirva::RecordingStateNotifier session{
      {clock, []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
       [] { return QString(); }, capture, process->preferences, diagnostics, permission, durations,
       form, protection, voiceMode, sessionPhase, translation, fieldLiveTranscript,
       process->folder.path()}};
  std::optional<QStringList> categoryKeys;
  tirva::WebSocketCoordinator coordinator{
      clock,
      {session, form, voiceMode, sessionPhase, translation, [this] { return categoryKeys; }}};
};

// The columns of what the form shows are in the patient's row once saved.
void requireSaved(Consultation& consultation) {
  const tirva::PatientFormData& shown = consultation.form.form();
  if (!shown.hasContent()) return;
  const tirva::Json row = consultation.store.row(kPatient);
  const tirva::Json columns = tirva::patientRowFields(shown, consultation.clock.now());
  for (const auto& [column, value] : columns.items())
    require(column == "updated_at" || (row.contains(column) && row[column] == value));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tirva::setLogHook([](tirva::LogLevel, const QString&) {});
  process = new Process;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Consultation consultation(kCategoryChoices[data[0] & 0x03]);
  if (data[0] & 0x10)
    consultation.protection.setTemplateFields(
        {QStringLiteral("history"), QStringLiteral("findings")});
  if (data[0] & 0x20)
    consultation.form.updateField(QStringLiteral("history"), QStringLiteral("Vom Arzt"),
                                  tirva::FieldUpdateSource::doctorTyping);
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  for (const QByteArray& frame : bytes.split('\n')) {
    consultation.coordinator.handleMessage(QString::fromUtf8(frame));
    require(consultation.form.patientId() == kPatient);
    require(consultation.coordinator.rememberedHashCount() <=
            tirva::WebSocketCoordinator::kHashLimit);
  }
  consultation.clock.advance(tirva::PatientFormService::kAutoSaveDelay + 1s);
  requireSaved(consultation);
  return 0;
}
