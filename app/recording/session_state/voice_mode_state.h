#pragma once

#include "app/core/value_record.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tirva {

enum class VoiceMode { idle, directed, editing, redoing, sweep };

// The bare value name ("sweep"), and the text form "VoiceMode.sweep".
QString voiceModeName(VoiceMode mode);
QString voiceModeText(VoiceMode mode);
// The mode named by a backend text; nothing for an unknown name.
std::optional<VoiceMode> voiceModeFromName(const QString& name);

// Whether the doctor is speaking a voice command, and at which documentation category.
struct VoiceModeState {
  VoiceMode mode = VoiceMode::idle;
  std::optional<QString> category;

  // "editing(history)" or "idle": the form of the voice-mode log lines.
  QString logText() const;
  auto fields() const {
    return std::tuple(field(u"mode", mode, voiceModeText), field(u"category", category));
  }
  friend size_t qHash(const VoiceModeState& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"VoiceModeState", *this); }
  bool operator==(const VoiceModeState&) const = default;
};

}  // namespace tirva
