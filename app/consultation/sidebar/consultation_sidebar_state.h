#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace tirva {

class AudioWarnings;
class ConversationUiNotifier;
class LiveTranslationState;
class MessageBarState;
struct ConsultationServices;

// What the consultation screen's sidebar shows and does: collapsed or expanded, the transcript
// panel's inputs and its copy action, the test-audio and audio-quality notices, the live
// translation, and the audio warnings that belong to the screen. One per screen.
class ConsultationSidebarState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool collapsed READ collapsed NOTIFY changed)
  Q_PROPERTY(double panelWidth READ panelWidth NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool awaitingSpeech READ awaitingSpeech NOTIFY changed)
  Q_PROPERTY(bool useTestAudio READ useTestAudio NOTIFY changed)
  Q_PROPERTY(bool showsAudioQualityTag READ showsAudioQualityTag NOTIFY changed)
  Q_PROPERTY(QString audioQualityTagText READ audioQualityTagText NOTIFY changed)
  Q_PROPERTY(QObject* translation READ translationObject CONSTANT)

public:
  static constexpr int kCopiedMessageMs = 2000;
  static inline const QString kCopiedMessage = QStringLiteral("Transcript copied to clipboard");

  struct Screen {
    ConversationUiNotifier& ui;
    MessageBarState& messages;
    std::function<QString()> patientId;  // the patient the screen shows
    std::function<bool()> isShown;
    std::function<bool()> actsOnSession;  // the screen's warnings may sound and show
  };

  ConsultationSidebarState(ConsultationServices& services, Screen screen,
                           QObject* parent = nullptr);

  bool collapsed() const;
  double panelWidth() const;
  bool isLoading() const;
  // The session connects, records or waits for its last texts: the panel says it listens.
  bool awaitingSpeech() const;
  bool useTestAudio() const;
  bool showsAudioQualityTag() const;
  QString audioQualityTagText() const;
  LiveTranslationState& translation() { return *translation_; }
  AudioWarnings& audioWarnings() { return *audioWarnings_; }

  Q_INVOKABLE void toggleSidebar();
  // A transcript panel's own text and search, owned by `owner` (the panel), so that a panel
  // shown anew starts afresh; it follows the form's transcripts.
  Q_INVOKABLE QObject* createTranscriptState(QObject* owner);
  // Puts the prepared transcript on the clipboard, reports its length, and says so.
  Q_INVOKABLE void copyTranscript();

signals:
  void changed();
  // The no-audio dialog is to open.
  void noAudioNoticeRequested();

private:
  QObject* translationObject();

  ConsultationServices& services_;
  Screen screen_;
  LiveTranslationState* translation_;
  AudioWarnings* audioWarnings_;
};

}  // namespace tirva
