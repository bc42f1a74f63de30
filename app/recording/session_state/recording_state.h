#pragma once

#include "app/core/value_record.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace tirva {

// The phase of the recording session.
enum class RecordingState {
  idle,
  connecting,
  recording,
  reconnecting,
  processing,
  waitingForTranscript
};

// What the consultation screen should do next; it resets the value to `none` once it acted.
enum class RecordingAction { none, shouldShowSendDialog, shouldStop };

// "RecordingState.idle" and so on; the bare name ("idle") for log lines.
QString recordingStateText(RecordingState state);
QString recordingStateName(RecordingState state);
QString recordingActionText(RecordingAction action);

// The one observable record of the recording. Immutable: every change makes a new value.
struct RecordingStateData {
  RecordingState state = RecordingState::idle;
  std::optional<QString> patientId;
  RecordingAction pendingAction = RecordingAction::none;
  std::optional<QString> targetFieldName;
  std::optional<QString> fieldCurrentContent;
  std::optional<QString> fieldPatientId;
  bool silentAudioDetected = false;
  bool fieldCorrectionSucceeded = false;
  std::chrono::milliseconds elapsed{0};

  // An omitted argument keeps the field; for the four optional texts a given none clears it.
  using OptionalText = std::optional<std::optional<QString>>;
  struct Changes {
    std::optional<RecordingState> state = {};
    OptionalText patientId = {};
    std::optional<RecordingAction> pendingAction = {};
    OptionalText targetFieldName = {};
    OptionalText fieldCurrentContent = {};
    OptionalText fieldPatientId = {};
    std::optional<bool> silentAudioDetected = {};
    std::optional<bool> fieldCorrectionSucceeded = {};
    std::optional<std::chrono::milliseconds> elapsed = {};
  };
  RecordingStateData copyWith(const Changes& changes) const;

  auto fields() const {
    return std::tuple(field(u"state", state, recordingStateText), field(u"patientId", patientId),
                      field(u"pendingAction", pendingAction, recordingActionText),
                      field(u"targetFieldName", targetFieldName),
                      field(u"fieldCurrentContent", fieldCurrentContent),
                      field(u"fieldPatientId", fieldPatientId),
                      field(u"silentAudioDetected", silentAudioDetected),
                      field(u"fieldCorrectionSucceeded", fieldCorrectionSucceeded),
                      field(u"elapsed", elapsed));
  }
  friend size_t qHash(const RecordingStateData& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"RecordingStateData", *this); }
  bool operator==(const RecordingStateData&) const = default;
};

// A word-processor document a template import came from; stored and copied only.
struct WordDocumentRef {
  QString name;
  QString path;
  bool operator==(const WordDocumentRef&) const = default;
};

// The quick template bound to the running session, replayed as "template_applied" after every
// connect. Template application itself fills it.
struct TemplateBinding {
  QString templateId;
  QString templateName;
  QSet<QString> fieldKeys;
  std::optional<QString> patientId;
  std::optional<QString> docMap;  // the template's word-processor document map (JSON text)
  std::optional<WordDocumentRef> wordDocument;

  TemplateBinding withPatientId(std::optional<QString> id) const {
    TemplateBinding copy = *this;
    copy.patientId = std::move(id);
    return copy;
  }
  bool operator==(const TemplateBinding&) const = default;
};

}  // namespace tirva
