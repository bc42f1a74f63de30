#pragma once

#include "app/consultation/screen/consultation_parameters.h"
#include "app/consultation/screen/consultation_patient_steps.h"
#include "app/consultation/screen/consultation_screen_rule.h"
#include "app/consultation/screen/consultation_services.h"
#include "app/consultation/screen/conversation_ui_state.h"
#include "app/consultation/screen/record_button.h"
#include "app/documentation/category_configuration_service.h"
#include "app/templates/template_fill.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CategoryRerun;
class ConsultationHints;
class ConsultationPatientActions;
class ConsultationRecordControl;
class ConsultationTemplateNotices;
class ConsultationSidebarState;
class DocumentationCardListModel;
struct DocumentationCardServices;
class MessageBarState;
class MicrophoneChoice;
class SendControlState;

// "/conversation", the working screen of one patient encounter: it opens (the patient's row,
// the binding of form and session, after an import the automatic start), and on leaving saves,
// stops and releases. It composes the screen's parts, each of which a test can build alone: the
// patient steps, the record control, the actions on the whole patient, the cards, the sidebar
// and the send control. The session, the form and the other holders of the recording are
// global; the parts reach them only through this screen's rule (`actsOnSession`), and every
// step after an await checks that the screen is still shown and still shows the same patient.
class ConversationPageState final : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(QObject* ui READ uiObject CONSTANT)
  Q_PROPERTY(QString patientId READ patientId NOTIFY changed)
  Q_PROPERTY(QObject* microphones READ microphonesObject CONSTANT)
  Q_PROPERTY(QObject* messageBar READ messageBarObject CONSTANT)
  Q_PROPERTY(QObject* cards READ cardsObject CONSTANT)
  Q_PROPERTY(QObject* sidebar READ sidebarObject CONSTANT)
  Q_PROPERTY(QObject* send READ sendObject CONSTANT)
  Q_PROPERTY(bool consentGiven READ consentGiven WRITE setConsentGiven NOTIFY changed)
  Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY formChanged)
  Q_PROPERTY(bool genderControlVisible READ genderControlVisible NOTIFY changed)
  Q_PROPERTY(QString recordLabelKey READ recordLabelKey NOTIFY recordingChanged)
  Q_PROPERTY(QString recordColor READ recordColor NOTIFY recordingChanged)
  Q_PROPERTY(QString recordIcon READ recordIcon NOTIFY recordingChanged)
  Q_PROPERTY(bool recordEnabled READ recordEnabled NOTIFY recordingChanged)
  Q_PROPERTY(bool recordPressStops READ recordPressStops NOTIFY recordingChanged)
  Q_PROPERTY(bool showsElapsed READ showsElapsed NOTIFY recordingChanged)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY recordingChanged)
  Q_PROPERTY(bool mainRecording READ mainRecording NOTIFY recordingChanged)
  // The layout's own controls: header toggles and consent, hints, the no-audio indicator, the
  // re-categorisation, the demo consultation and the deletion.
  Q_PROPERTY(QObject* hints READ hintsObject CONSTANT)
  Q_PROPERTY(bool patientTypeControlVisible READ patientTypeControlVisible NOTIFY changed)
  Q_PROPERTY(bool showConsentCheckbox READ showConsentCheckbox NOTIFY changed)
  Q_PROPERTY(bool noAudioIndicatorShown READ noAudioIndicatorShown NOTIFY changed)
  Q_PROPERTY(bool isRecategorizing READ isRecategorizing NOTIFY changed)
  Q_PROPERTY(bool canRecategorize READ canRecategorize NOTIFY changed)
  Q_PROPERTY(bool formHasContent READ formHasContent NOTIFY formChanged)
  Q_PROPERTY(QString deletePatientMessage READ deletePatientMessage NOTIFY changed)

public:
  static constexpr std::chrono::milliseconds kMessageDuration{4000};
  static constexpr std::chrono::milliseconds kCopyNoticeDuration{2000};
  static inline const QString kPatientNotFound = ConsultationPatientSteps::kPatientNotFound;

  ConversationPageState(ConsultationServices& services, ConsultationParameters parameters);
  ~ConversationPageState() override;

  const ConsultationParameters& parameters() const { return parameters_; }
  // The run's services, for the screen's steps that live outside it (the letter import).
  ConsultationServices& services() const { return services_; }
  const QString& patientId() const { return patient_->id(); }
  const QString& encryptedPatientName() const { return patient_->encryptedName(); }
  ConversationUiNotifier& ui() { return *ui_; }
  DocumentationCardListModel& cards() { return *cards_; }
  MicrophoneChoice& microphoneChoice() { return *microphones_; }
  ConsultationSidebarState& sidebar() { return *sidebar_; }
  bool isInitialized() const { return initialized_; }
  bool wordImportInProgress() const { return wordImportInProgress_; }
  void setWordImportInProgress(bool running) { wordImportInProgress_ = running; }
  bool showConsentCheckbox() const { return showConsentCheckbox_; }
  bool showDurationDocumentation() const { return showDurationDocumentation_; }
  // The consent checkbox of the header; the send adds the consent line while it is ticked.
  bool consentGiven() const { return consentGiven_; }
  void setConsentGiven(bool given);
  SendControlState& send() { return *send_; }
  MessageBarState& messageBar() { return *messages_; }

  QString titleText() const;
  QString errorMessage() const;
  bool genderControlVisible() const;
  QString recordLabelKey() const;
  QString recordColor() const;
  QString recordIcon() const;
  // Also false for a moment after what a press does changed, and while a stop the button
  // started runs and that moment after it (RecordPressHold).
  bool recordEnabled() const;
  // A press of the record button now stops the session (else it starts a recording).
  bool recordPressStops() const;
  bool showsElapsed() const;
  QString elapsedText() const;
  bool mainRecording() const;

  // The record button, pressed while it offered to stop (`stopShown`) or to start: it does
  // that or nothing, so a stop press never starts a recording when the session ended on its
  // own in between. Refused while the button is held after a change.
  Q_INVOKABLE void toggleRecording(bool stopShown);
  // The header's back button: leaves the consultation and shows "/home" alone.
  Q_INVOKABLE void goHome();
  // A back request: leaves the consultation, then closes this screen.
  Q_INVOKABLE void requestBack();
  // The gender toggle: the gender already set clears it.
  Q_INVOKABLE void chooseGender(const QString& gender);
  // The page is shown again after a page above it closed: its patient comes back.
  Q_INVOKABLE void pageActivated();
  Q_INVOKABLE void pageDeactivated();
  // The answer of the replace confirmation dialog.
  Q_INVOKABLE void answerReplaceConfirmation(bool replace);

  // The one rule for what every consultation screen shares with the others (the session's
  // send requests, warnings, cues and live texts, the form's edits and loads, toasts): only
  // the top screen whose patient both the session and the form are bound to acts on it. A
  // covered screen, or one whose patient is not bound, stays alive but silent.
  bool actsOnSession() const;

  // The pieces the letter import and the quick templates use.
  // True while the screen acts on the session, has opened and still shows `patientId`.
  bool isStillCurrent(const QString& patientId) const;
  void showWordImportError(const QString& messageKey);
  void showImportedWithoutTemplate();
  // Asks the doctor with `text` whether to replace the documentation; false when the dialog
  // is closed otherwise or the screen goes away.
  QCoro::Task<bool> confirmTemplateReplace(QString text);
  // The notices of a backend template fill: no transcript to fill from, or a failure that a
  // retry may mend (with the retry as the message's action).
  void onTemplateFillOutcome(const TemplateFillResult& result);
  // The record button's work for a press that asked for `press`: starts a recording while the
  // session is idle (with the screen's callbacks, microphone and documentation styles), stops
  // it otherwise, and does nothing when the session no longer matches the press.
  QCoro::Task<> startOrStopRecording(RecordPress press);
  // Starts a recording of this screen's patient with the screen's callbacks, microphone and
  // documentation styles.
  QCoro::Task<> startRecording();

  // The automatic start after an import: once kAutoRecordDelay after its call, and when the
  // patient was not ready, once more kAutoRecordRetryDelay later.
  QCoro::Task<> tryAutoRecord(bool isRetry = false);
  // Leaving: saves without waiting, stops a running session by force, clears the session.
  QCoro::Task<> exitConsultation();

  // The layout's own controls.
  bool patientTypeControlVisible() const;
  // No audio arrives and the device's no-audio warning is on.
  bool noAudioIndicatorShown() const;
  bool isRecategorizing() const;
  // The patient is known, a transcript exists, no recording runs and no re-run either.
  bool canRecategorize() const;
  bool formHasContent() const;
  QString deletePatientMessage() const;

  // The insurance toggle: "gkv" or "privat".
  Q_INVOKABLE void choosePatientType(const QString& type);
  // Re-runs the backend's categorisation of the transcript into all categories.
  Q_INVOKABLE void recategorizeAll();
  // After the delete confirmation: deletes the patient's row and closes the screen.
  Q_INVOKABLE void deletePatient();
  // The microphone menu's demo entry, after the overwrite question when the form has content.
  Q_INVOKABLE void loadDemoConsultation();
  // The screen's key listener saw Escape: a sequence the send control marks as running is
  // asked to end.
  Q_INVOKABLE void cancelRunningSequence();

signals:
  void changed();
  void formChanged();
  void recordingChanged();
  // The replace confirmation dialog opens with `text`.
  void replaceConfirmationRequested(const QString& text);

protected:
  void disposeState() override;

private:
  QObject* uiObject() { return ui_; }
  QObject* microphonesObject();
  QObject* messageBarObject();
  QObject* cardsObject();
  DocumentationCardServices cardServices();
  QObject* sidebarObject();
  QObject* sendObject();
  QObject* hintsObject();

  // Opening.
  // A dictation still set, or a session connecting without a patient, would block every
  // recording of the new screen: it is ended first.
  void resetStuckDictation();
  using Self = StateGuard<ConversationPageState>;
  static QCoro::Task<> openAsync(Self self);
  static QCoro::Task<> readScreenPreferences(Self self);
  // Tells the send control the transfer mode, for its word on a patient it cannot send.
  static QCoro::Task<> readTransferMode(Self self);
  QCoro::Task<> runLetterImport();
  static QCoro::Task<> leave(Self self, bool home);
  // What the parts know of the screen.
  ConsultationScreenRule rule();

  void showMessage(const QString& kind, const QString& text);

  ConsultationServices& services_;
  const ConsultationParameters parameters_;
  ConversationUiNotifier* ui_;
  MicrophoneChoice* microphones_;
  MessageBarState* messages_;
  ConsultationPatientSteps* patient_;  // before the parts that ask for the patient
  DocumentationCardListModel* cards_;
  CategoryRerun* categoryRerun_;  // the cards' re-run of their own category
  ConsultationSidebarState* sidebar_;
  SendControlState* send_;  // after the message bar, which it shows its messages on
  ConsultationHints* hints_;
  ConsultationRecordControl* record_;
  ConsultationPatientActions* actions_;
  ConsultationTemplateNotices* notices_;

  bool showConsentCheckbox_ = false;
  bool showDurationDocumentation_ = false;
  bool consentGiven_ = false;
  bool initialized_ = false;
  bool wordImportInProgress_ = false;
  bool covered_ = false;  // a page above this one is shown
  bool leaving_ = false;  // a leave runs; a second press does nothing
};

}  // namespace tirva
