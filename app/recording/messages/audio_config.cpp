/*
 * Builds the two "audio_config" frames, told apart by "measured": false for the requested format,
 * true for the delivered one.
 */
#include "app/recording/messages/audio_config.h"

#include "app/platform/base/json.h"

namespace tirva {

QString requestedAudioConfig() {
  Json message;
  message["type"] = "audio_config";
  message["sample_rate"] = 16000;
  message["channels"] = 1;
  message["encoding"] = "pcm16";
  message["bit_rate"] = 128000;
  message["measured"] = false;
  return QString::fromUtf8(toJsonBytes(message));
}

QString measuredAudioConfig(std::optional<int> sampleRate, std::optional<int> channels,
                            std::optional<int> bitsPerSample) {
  Json message;
  message["type"] = "audio_config";
  // An unknown rate goes out as null, whereas missing channels and bits fall back to 1 and 16.
  message["sample_rate"] = sampleRate ? Json(*sampleRate) : Json(nullptr);
  message["channels"] = channels.value_or(1);
  message["encoding"] = "pcm16";
  message["bits_per_sample"] = bitsPerSample.value_or(16);
  message["measured"] = true;
  return QString::fromUtf8(toJsonBytes(message));
}

}  // namespace tirva
