#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace tirva {

class ConversationUiNotifier;
class LanguageState;
class RecordingStateNotifier;
class TranslationNotifier;
class UsageEventsService;

// The sidebar's live translation: the arm button, the switch between the transcript as spoken
// and its German translation, the unavailable notice and the translation view's bubbles. It
// keeps no state of its own; everything follows the translation, the session and the screen.
class LiveTranslationState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool active READ active NOTIFY changed)
  Q_PROPERTY(bool unavailable READ unavailable NOTIFY changed)
  Q_PROPERTY(bool germanViewSelected READ germanViewSelected NOTIFY changed)
  Q_PROPERTY(bool showsTranslation READ showsTranslation NOTIFY changed)
  Q_PROPERTY(bool armed READ armed NOTIFY changed)
  Q_PROPERTY(bool armBusy READ armBusy NOTIFY changed)
  Q_PROPERTY(QString armToolTip READ armToolTip NOTIFY changed)
  Q_PROPERTY(QString sourceLanguageText READ sourceLanguageText NOTIFY changed)
  Q_PROPERTY(QVariantList bubbles READ bubbles NOTIFY changed)
  Q_PROPERTY(QString placeholderText READ placeholderText NOTIFY changed)

public:
  struct Services {
    TranslationNotifier& translation;
    RecordingStateNotifier& recording;
    ConversationUiNotifier& ui;
    const LanguageState& language;
    UsageEventsService& usageEvents;
    std::function<QString()> patientId;  // the screen's patient
  };

  explicit LiveTranslationState(Services services, QObject* parent = nullptr);

  bool active() const;
  bool unavailable() const;
  bool germanViewSelected() const;
  // The German view is chosen and a translated recording was started.
  bool showsTranslation() const;
  bool armed() const;
  // Any session state but idle: the choice cannot change then.
  bool armBusy() const;
  QString armToolTip() const;
  // "Übersetzt aus: Türkisch"; empty without a source language or for German.
  QString sourceLanguageText() const;
  // One map per bubble: "speaker" (the translated label, or empty), "text", "partial".
  QVariantList bubbles() const;
  // What the view shows while there is no translation text at all; empty once there is.
  QString placeholderText() const;

  // The arm button: ignored while busy.
  Q_INVOKABLE void toggleArmed();
  // The view switch; choosing the view already shown does nothing.
  Q_INVOKABLE void chooseView(bool german);

signals:
  void changed();

private:
  Services services_;
};

}  // namespace tirva
