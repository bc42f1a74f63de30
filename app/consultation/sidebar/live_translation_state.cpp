/*
 * Derives the live translation's display from four sources: the translation, the recording
 * session, the screen's view state and the interface language. A change in any of them raises the
 * same signal, and the getters then work out their values afresh. User actions go the other way:
 * they change the view state, whose own signal brings the new value back to the bindings.
 * Switching the view also records a usage event.
 */
#include "app/consultation/sidebar/live_translation_state.h"

#include "app/consultation/screen/conversation_ui_state.h"
#include "app/consultation/screen/usage_events_service.h"
#include "app/consultation/sidebar/live_translation.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/translation_state.h"

#include <QVariantMap>

namespace tirva {

// The referenced services must outlive this object, since the getters read them at each call and
// nothing is cached.
LiveTranslationState::LiveTranslationState(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  connect(&services_.translation, &TranslationNotifier::stateChanged, this,
          &LiveTranslationState::changed);
  connect(&services_.recording, &RecordingStateNotifier::stateChanged, this,
          &LiveTranslationState::changed);
  connect(&services_.ui, &ConversationUiNotifier::changed, this, &LiveTranslationState::changed);
  connect(&services_.language, &LanguageState::languageChanged, this,
          &LiveTranslationState::changed);
}

bool LiveTranslationState::active() const {
  return services_.translation.active();
}

bool LiveTranslationState::unavailable() const {
  return services_.translation.unavailable();
}

// The user's choice alone; it can be true while no translation is active, which is why
// showsTranslation() asks for both.
bool LiveTranslationState::germanViewSelected() const {
  return services_.ui.showsTranslation();
}

bool LiveTranslationState::showsTranslation() const {
  return germanViewSelected() && active();
}

bool LiveTranslationState::armed() const {
  return services_.ui.translationArmed();
}

// Includes the states before and after the recording itself, such as connecting and processing.
bool LiveTranslationState::armBusy() const {
  return services_.recording.state().state != RecordingState::idle;
}

QString LiveTranslationState::armToolTip() const {
  const AppStrings strings = AppStrings::of(&services_.language);
  // Tested before the busy state, so an armed translation keeps its own hint during a recording
  // instead of the locked one.
  if (armed()) return strings.tr(QStringLiteral("conversation.translate.armed"));
  if (armBusy()) return strings.tr(QStringLiteral("conversation.translate.lockedDuringRecording"));
  return strings.tr(QStringLiteral("conversation.translate.arm"));
}

QString LiveTranslationState::sourceLanguageText() const {
  const QString code = services_.translation.language();
  // Text that is German already has no source language worth naming, as the translation is into
  // German.
  if (code.isEmpty() || code == QLatin1String("de")) return QString();
  const AppStrings strings = AppStrings::of(&services_.language);
  return translateWithParams(
      strings, QStringLiteral("conversation.translate.sourceLanguage"),
      {{QStringLiteral("language"), languageDisplayName(code, strings.language())}});
}

// Rebuilds the whole list at each read. Final and partial text are split separately, so a turn
// that goes on in the partial text becomes a bubble of its own, and it has no speaker if the
// partial text carries no label.
QVariantList LiveTranslationState::bubbles() const {
  const AppStrings strings = AppStrings::of(&services_.language);
  QVariantList bubbles;
  const auto add = [&](const QString& text, bool partial) {
    for (const SpeakerSegment& segment : splitSpeakerSegments(text)) {
      const QString speaker =
          segment.speaker
              ? translateWithParams(strings, QStringLiteral("conversation.translate.speaker"),
                                    {{QStringLiteral("n"), *segment.speaker}})
              : QString();
      bubbles.append(QVariantMap{{QStringLiteral("speaker"), speaker},
                                 {QStringLiteral("text"), segment.text},
                                 {QStringLiteral("partial"), partial}});
    }
  };
  // Final text comes first, so the bubbles still subject to change stand at the end.
  add(services_.translation.finalText(), false);
  add(services_.translation.partialText(), true);
  return bubbles;
}

// One non-empty text, final or partial, is enough to hide the placeholder. The waiting text needs
// the exact state "recording"; while connecting or processing, the text for an empty view is
// shown.
QString LiveTranslationState::placeholderText() const {
  const TranslationNotifier& translation = services_.translation;
  if (!translation.finalText().isEmpty() || !translation.partialText().isEmpty()) return QString();
  const bool recording = services_.recording.state().state == RecordingState::recording;
  return AppStrings::of(&services_.language)
      .tr(recording ? QStringLiteral("conversation.translate.waiting")
                    : QStringLiteral("conversation.translate.empty"));
}

void LiveTranslationState::toggleArmed() {
  // Checked here as well as offered as a property, so the choice holds during a session even if
  // the button calls this.
  if (!armBusy()) services_.ui.toggleTranslationArmed();
}

void LiveTranslationState::chooseView(bool german) {
  const TranscriptView view = german ? TranscriptView::german : TranscriptView::original;
  // Compares with the chosen view, not with what is visible: choosing German again does nothing
  // even while no translation is active, and no second event is sent.
  if (services_.ui.state().transcriptView == view) return;
  services_.ui.setTranscriptView(view);
  Json event = Json::object();
  event["event_type"] = "translation_view";
  // Asked for at the moment of the switch, so the event names the patient the screen shows then.
  event["patient_id"] = services_.patientId();
  event["mode"] = german ? "german" : "original";
  services_.usageEvents.track(std::move(event));
}

}  // namespace tirva
