/*
 * Maps the voice modes to text and back through one constant table, and builds the short form of
 * the voice mode state for log lines.
 */
#include "app/recording/session_state/voice_mode_state.h"

#include "app/core/enum_table.h"
#include "app/core/value_text.h"

namespace tirva {

namespace {

// Both name directions read these rows, so a changed stored name also changes what
// voiceModeFromName() accepts.
constexpr EnumTable<VoiceMode, 5> kModes{"VoiceMode",
                                         {{{VoiceMode::idle, "idle", "idle"},
                                           {VoiceMode::directed, "directed", "directed"},
                                           {VoiceMode::editing, "editing", "editing"},
                                           {VoiceMode::redoing, "redoing", "redoing"},
                                           {VoiceMode::sweep, "sweep", "sweep"}}}};

}  // namespace

QString voiceModeName(VoiceMode mode) {
  return kModes.stored(mode);
}

QString voiceModeText(VoiceMode mode) {
  return kModes.text(mode);
}

std::optional<VoiceMode> voiceModeFromName(const QString& name) {
  return kModes.fromStored(name);
}

QString VoiceModeState::logText() const {
  // The category follows in brackets when there is one: directed with the category "history" gives
  // "directed(history)", without it just "directed".
  return voiceModeName(mode) + (category ? u'(' + *category + u')' : QString());
}

}  // namespace tirva
