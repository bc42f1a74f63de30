#pragma once

#include <QtGlobal>

#include <optional>
#include <variant>

namespace tirva {

// Where a dictation stands: the one value every event of SpeechToCursor asks before it acts.
// Each state past idle names the session it belongs to (every start opens a new one), so a
// socket event, a microphone callback or a continuation of an earlier session finds itself
// out of date.
namespace speech_state {
struct Idle {};
// Token, socket and microphone on their way. `givenUp`: the key went up in hold mode (or a
// toggle press came) meanwhile; the start ends at its next step instead of recording.
struct Starting {
  quint64 session;
  bool givenUp = false;
};
struct Recording {
  quint64 session;
};
// The capture stops; then the stop goes out and the answer's time limit starts.
struct Stopping {
  quint64 session;
};
// The stop went out: the answer, an error or the time limit ends the session.
struct AwaitingAnswer {
  quint64 session;
};
}  // namespace speech_state

using SpeechState =
    std::variant<speech_state::Idle, speech_state::Starting, speech_state::Recording,
                 speech_state::Stopping, speech_state::AwaitingAnswer>;

// The session `state` belongs to; none while idle.
inline std::optional<quint64> sessionOf(const SpeechState& state) {
  return std::visit(
      [](const auto& current) -> std::optional<quint64> {
        if constexpr (std::is_same_v<std::decay_t<decltype(current)>, speech_state::Idle>)
          return std::nullopt;
        else
          return current.session;
      },
      state);
}

// Whether `state` is a `Phase` of `session`.
template <typename Phase>
bool isIn(const SpeechState& state, quint64 session) {
  const Phase* current = std::get_if<Phase>(&state);
  return current && current->session == session;
}

// The microphone's audio counts from the start on until the stop.
inline bool capturesAudio(const SpeechState& state) {
  return std::holds_alternative<speech_state::Starting>(state) ||
         std::holds_alternative<speech_state::Recording>(state);
}

}  // namespace tirva
