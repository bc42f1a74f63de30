#pragma once

#include <QString>

#include <optional>

namespace tirva {

// The "audio_config" text frames that describe the audio format to the backend.
// What the session asks for (sent after every connect).
QString requestedAudioConfig();
// What the microphone delivers, as negotiated or as the data-rate check corrected it.
QString measuredAudioConfig(std::optional<int> sampleRate, std::optional<int> channels,
                            std::optional<int> bitsPerSample);

}  // namespace tirva
