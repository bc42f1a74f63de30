#pragma once

#include "app/automation/paste_text.h"
#include "app/codes/code_entry_rows.h"
#include "app/consultation/cards/card_dictation.h"
#include "app/consultation/cards/template_spans.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tirva {

class ClockTimer;
class CodeCatalogs;
class CodeFieldState;
class Clock;
class FieldProtectionNotifier;
class FieldLiveTranscriptState;
class IcdProvenanceNotifier;
class LanguageState;
class PatientFormService;
class RecordingStateNotifier;
class ToastSink;
class UsageEventsService;
class VoiceModeNotifier;

// What every documentation card of one screen works with.
struct DocumentationCardContext {
  PatientFormService& form;
  FieldProtectionNotifier& protection;
  IcdProvenanceNotifier& icdProvenance;
  VoiceModeNotifier& voiceMode;
  CodeCatalogs& catalogs;
  Clock& clock;
  ToastSink& toasts;
  UsageEventsService& usageEvents;
  RecordingStateNotifier& session;
  FieldLiveTranscriptState& fieldLiveTranscript;
  const LanguageState& language;
  // The screen's change handler: the doctor's edit of a field.
  std::function<void(const QString& key, const QString& text)> onChanged;
  // A short floating notice at the bottom of the screen.
  std::function<void(const QString& text)> showNotice;
  // Starts the re-run of one category; none while the screen offers no re-run.
  std::function<void(const QString& key)> rerun;
};

// What the card list gives a card at each rebuild.
struct DocumentationCardInputs {
  QString text;  // the field's value in the form
  bool showConsent = false;
  QString consentText;
  bool showDuration = false;
  QString durationText;
  bool canRetry = false;
  bool isRecategorizing = false;
  std::optional<PatientGender> gender;
  // A private patient does not see the ICD codes that EBM items added.
  bool privatePatient = false;

  bool operator==(const DocumentationCardInputs&) const = default;
};

// One documentation card: shows a category's text with its template markers (or its code
// entries), edits it, and offers copy, clear, the held-back AI version and a re-run. Every edit
// goes to the screen's change handler; while the editor is open, a new text from the form
// leaves the editor alone. Lives as long as its category is listed.
class DocumentationCardState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString categoryKey READ categoryKey CONSTANT)
  Q_PROPERTY(QString currentText READ currentText NOTIFY changed)
  Q_PROPERTY(QString editorText READ editorText WRITE setEditorText NOTIFY editorTextChanged)
  Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
  Q_PROPERTY(bool structured READ structured NOTIFY changed)
  Q_PROPERTY(bool codeField READ codeField CONSTANT)
  Q_PROPERTY(tirva::CodeEntryRows* rows READ rows CONSTANT)
  Q_PROPERTY(bool hasContent READ hasContent NOTIFY changed)
  Q_PROPERTY(int openGaps READ openGaps NOTIFY changed)
  // The text with its template markers as words and chips (templateSpanPieces).
  Q_PROPERTY(QVariantList bodyPieces READ bodyPieces NOTIFY changed)
  Q_PROPERTY(bool hasPendingAiVersion READ hasPendingAiVersion NOTIFY changed)
  Q_PROPERTY(bool rerunAvailable READ rerunAvailable CONSTANT)
  Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
  Q_PROPERTY(bool retryBusy READ retryBusy NOTIFY changed)
  Q_PROPERTY(QString voiceBanner READ voiceBanner NOTIFY changed)
  Q_PROPERTY(bool sweeping READ sweeping NOTIFY changed)
  Q_PROPERTY(bool sweepRunning READ sweepRunning NOTIFY changed)
  Q_PROPERTY(tirva::CardDictation* dictation READ dictation CONSTANT)
  Q_PROPERTY(bool dictating READ dictating NOTIFY dictationChanged)
  Q_PROPERTY(bool processing READ processing NOTIFY dictationChanged)
  Q_PROPERTY(bool corrected READ corrected NOTIFY dictationChanged)
  // The dictation's live text while this card's dictation runs or is processed; else "".
  Q_PROPERTY(QString liveTranscript READ liveTranscript NOTIFY dictationChanged)

public:
  static inline const QString kCopiedSuffix = QStringLiteral(" copied to clipboard");

  DocumentationCardState(DocumentationCardContext& context, QString categoryKey, QString title,
                         DocumentationCardInputs inputs, QObject* parent = nullptr);
  ~DocumentationCardState() override;

  const QString& title() const { return title_; }
  const QString& categoryKey() const { return key_; }
  QString currentText() const;
  QString editorText() const;
  void setEditorText(const QString& text);
  bool editing() const;
  bool structured() const;
  bool codeField() const;
  CodeEntryRows* rows() const;
  bool hasContent() const;
  int openGaps() const;
  QVariantList bodyPieces() const { return templateSpanPieces(spans_); }
  const TemplateSpans& spans() const { return spans_; }
  bool hasPendingAiVersion() const;
  bool rerunAvailable() const { return static_cast<bool>(context_.rerun); }
  bool canRetry() const { return inputs_.canRetry; }
  bool retryBusy() const;
  // "directed" or "editing" while a voice command works on this card, else "".
  QString voiceBanner() const;
  bool sweeping() const { return sweeping_; }
  // The sweep's highlight has passed its start delay.
  bool sweepRunning() const { return sweepRunning_; }

  CardDictation* dictation() const { return dictation_.get(); }
  bool dictating() const;
  bool processing() const;
  bool corrected() const;
  QString liveTranscript() const;

  // The list's rebuild; a new text reaches the card unless the editor is open.
  void setInputs(DocumentationCardInputs inputs);

  Q_INVOKABLE void startEditing();
  // Reports the edit when it differs from the form's text, then closes the editor.
  Q_INVOKABLE void finishEditing();
  // The send step: an open editor's text goes to the form when it differs; the editor stays.
  void flushPendingEdits();
  Q_INVOKABLE void acceptAiVersion();
  Q_INVOKABLE void copyToClipboard();
  // After the doctor confirmed.
  Q_INVOKABLE void clearField();
  Q_INVOKABLE void retry();
  // A chip was tapped: an option fills its gap at once, any other gap asks for its value.
  Q_INVOKABLE void activateGap(int gap);
  // The dialog's answer; an empty text is no answer.
  Q_INVOKABLE void answerGapValue(const QString& value);

  // The code rows. Every change reaches the form at once; for "icd" a changed code loses the
  // provenance of the old and the new code.
  Q_INVOKABLE void editEntryCode(int row, const QString& code);
  Q_INVOKABLE void editEntryDescription(int row, const QString& description);
  // A suggestion or the register's form replaces both texts of the row.
  Q_INVOKABLE void replaceEntry(int row, const QString& code, const QString& description);
  // The code input was left or submitted: an "icd" code takes the register's form of it.
  Q_INVOKABLE void normalizeEntryCode(int row);
  // Also from the list while not editing; the last entry gone closes the editor.
  Q_INVOKABLE void deleteEntry(int row);
  // Opens the editor with a new empty row; its index, for the focus.
  Q_INVOKABLE int addEntry();
  // The field's catalogue (or register) entries for `query`, as {code, description} maps.
  Q_INVOKABLE QVariantList suggestions(const QString& query) const;

signals:
  void changed();
  void editorTextChanged();
  void editingChanged();
  void dictationChanged();
  // Ask the doctor for a gap's value: the label to show (empty for none) and the prefilled text.
  void gapValueRequested(const QString& label, const QString& prefill);

private:
  // The editor's text as the form would take it: the code rows while they are edited.
  QString editedText() const;
  // The editor holds what it opened with while the form still holds what it opened on: the
  // filled gaps it showed as plain text stay gaps.
  bool untouched(const QString& text) const;
  void report(const QString& text);
  void commit(const QString& text);
  void fillGap(const TemplateGap& gap, const QString& value);
  void refreshSpans();
  void followVoiceMode();
  bool isIcd() const { return key_ == QLatin1String("icd"); }
  CodeEntryMarks entryMarks(const BillingCodeEntry& entry) const;
  void forgetProvenance(const QString& code);

  DocumentationCardContext& context_;
  const QString key_;
  const QString title_;
  DocumentationCardInputs inputs_;
  std::unique_ptr<CodeFieldState> code_;
  std::unique_ptr<CardDictation> dictation_;
  std::unique_ptr<ClockTimer> sweepStart_;
  TemplateSpans spans_;
  std::optional<TemplateGap> askedGap_;
  // While the editor shows a text whose filled gaps it resolved: the form's text it opened on.
  std::optional<QString> openedOn_;
  bool sweeping_ = false;
  bool sweepRunning_ = false;
};

}  // namespace tirva
