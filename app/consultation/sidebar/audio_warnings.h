#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace tirva {

class LanguageState;
class NoAudioWarning;
class PatientFormService;
class RecordingStateNotifier;
class ToastSink;
class WarningSounds;
struct PatientFormData;

// The consultation screen's reactions to poor or missing audio, and to a failed save:
// - once per recording started on this screen, when the transcript's unclear markers first
//   rise above the threshold: a beep and a warning toast;
// - a save error of the form: an error toast, after which the form's error is cleared, so the
//   same error shows again when it recurs;
// - silence reported by the session: the cue and the no-audio dialog, unless the warning is
//   switched off on this device.
// Only changes after the screen was built count, and only while the screen acts on the
// session: a covered screen or one whose patient is not bound stays silent.
class AudioWarnings : public QObject {
  Q_OBJECT
public:
  static constexpr int kToastDurationMs = 5000;

  struct Services {
    PatientFormService& form;
    RecordingStateNotifier& recording;
    NoAudioWarning& noAudioWarning;
    WarningSounds& sounds;
    ToastSink& toasts;
    const LanguageState& language;
    std::function<bool()> actsOnSession;
  };

  explicit AudioWarnings(Services services, QObject* parent = nullptr);

  // The screen starts a recording: its audio-quality warning may come once more.
  void recordingStarting();

signals:
  // The no-audio dialog is to open; the cue is already playing.
  void noAudioNoticeRequested();

private:
  void onFormChanged();
  void checkUnclearMarkers(const PatientFormData& next);
  void showSaveError(const PatientFormData* previous, const PatientFormData& next);
  void onRecordingChanged();
  void showToast(const QString& kind, const QString& title, const QString& text);

  Services services_;
  std::shared_ptr<const PatientFormData> previousForm_;
  bool previousSilent_ = false;
  // Armed by the start of a recording: a transcript loaded with the patient never warns.
  bool audioQualityWarningShown_ = true;
  int lastUnclearMarkerCount_ = 0;
};

}  // namespace tirva
