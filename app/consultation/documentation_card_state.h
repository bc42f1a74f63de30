#pragma once

#include "app/automation/paste_text.h"
#include "app/codes/code_entry_rows.h"
#include "app/consultation/template_spans.h"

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
class PatientFormService;
class ToastSink;
class UsageEventsService;
class VoiceModeNotifier;

// What every documentation card of one screen works with.
struct DocumentationCardContext {
  PatientFormService& form;
  FieldProtectionNotifier& protection;
  VoiceModeNotifier& voiceMode;
  CodeCatalogs& catalogs;
  Clock& clock;
  ToastSink& toasts;
  UsageEventsService& usageEvents;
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
  Q_PROPERTY(int hoveredGap READ hoveredGap WRITE setHoveredGap NOTIFY changed)
  Q_PROPERTY(QString bodyHtml READ bodyHtml NOTIFY changed)
  Q_PROPERTY(bool hasPendingAiVersion READ hasPendingAiVersion NOTIFY changed)
  Q_PROPERTY(bool rerunAvailable READ rerunAvailable CONSTANT)
  Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
  Q_PROPERTY(bool retryBusy READ retryBusy NOTIFY changed)
  Q_PROPERTY(QString voiceBanner READ voiceBanner NOTIFY changed)
  Q_PROPERTY(bool sweeping READ sweeping NOTIFY changed)
  Q_PROPERTY(bool sweepRunning READ sweepRunning NOTIFY changed)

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
  int hoveredGap() const { return hoveredGap_; }
  void setHoveredGap(int gap);
  QString bodyHtml() const { return templateSpansHtml(spans_, hoveredGap_); }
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

signals:
  void changed();
  void editorTextChanged();
  void editingChanged();
  // Ask the doctor for a gap's value: the label to show (empty for none) and the prefilled text.
  void gapValueRequested(const QString& label, const QString& prefill);

private:
  // The editor's text as the form would take it: the code rows while they are edited.
  QString editedText() const;
  void report(const QString& text);
  void commit(const QString& text);
  void fillGap(const TemplateGap& gap, const QString& value);
  void refreshSpans();
  void followVoiceMode();

  DocumentationCardContext& context_;
  const QString key_;
  const QString title_;
  DocumentationCardInputs inputs_;
  std::unique_ptr<CodeFieldState> code_;
  std::unique_ptr<ClockTimer> sweepStart_;
  TemplateSpans spans_;
  std::optional<TemplateGap> askedGap_;
  int hoveredGap_ = -1;
  bool sweeping_ = false;
  bool sweepRunning_ = false;
};

}  // namespace tirva
