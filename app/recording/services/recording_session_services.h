#pragma once

#include "app/recording/services/recording_session_ports.h"
#include "app/recording/session_state/recording_state.h"
#include "app/recording/socket/resilient_web_socket.h"

#include <QString>

#include <functional>
#include <optional>

namespace tirva {

class AudioCaptureBackend;
class Clock;
class DiagnosticLog;
class FieldLiveTranscriptState;
class FieldProtectionNotifier;
class PatientFormService;
class PreferencesStore;
class SessionPhaseNotifier;
class TranslationNotifier;
class VoiceModeNotifier;

// What the recording session works with; all outlive it.
struct RecordingSessionServices {
  Clock& clock;
  TokenProvider tokenProvider;             // AuthService::getValidToken
  std::function<QString()> webSocketBase;  // AppConfig::baseWsUrl
  AudioCaptureBackend& capture;
  PreferencesStore& preferences;
  DiagnosticLog& diagnostics;
  MicrophonePermissionFacility& permission;
  StoredDurationReader& durations;
  PatientFormService& form;
  FieldProtectionNotifier& protection;
  VoiceModeNotifier& voiceMode;
  SessionPhaseNotifier& sessionPhase;
  TranslationNotifier& translation;
  FieldLiveTranscriptState& fieldLiveTranscript;
  QString testAudioFolder;
  RecordingNoticeSink* notices = nullptr;
  // Remembers a template with a document map for the patient, or forgets it (none); runs
  // without waiting and never throws.
  std::function<void(const QString& patientId, const std::optional<QString>& templateId)>
      saveTemplateBinding = {};
  // Tells the field protection which fields the bound template fills.
  std::function<void(const std::optional<TemplateBinding>&)> syncTemplateExemptKeys = {};
};

}  // namespace tirva
