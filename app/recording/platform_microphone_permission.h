#pragma once

#include "app/recording/services/recording_session_ports.h"

#include <QString>

#include <optional>

namespace tirva {

// The microphone switches of the Windows privacy settings ("Allow" or "Deny" each; none when
// the system holds no value).
struct MicrophoneConsent {
  std::optional<QString> device;       // microphone access for this device (set by an admin)
  std::optional<QString> apps;         // the user's "let apps access your microphone"
  std::optional<QString> desktopApps;  // the user's "let desktop apps access your microphone"
};

// A switch set to "Deny" refuses: the device's as restricted, the user's as permanently
// denied (only the settings page turns them back on). Anything else grants.
MicrophonePermission microphonePermissionFrom(const MicrophoneConsent& consent);

// The platform's answer to the microphone question. Windows answers with its privacy switches;
// the other desktop platforms have no such permission, and the microphone is granted.
class PlatformMicrophonePermission final : public MicrophonePermissionFacility {
public:
  QCoro::Task<std::optional<MicrophonePermission>> request() override;
};

}  // namespace tirva
