/*
 * Holds the state of one documentation card: its text, its editor, its code rows, its template
 * gaps, its dictation and its sweep highlight. Field values come in through setInputs; changes go
 * out through report, which only calls the context's onChanged, while commit makes the card itself
 * show a text. CodeFieldState owns the editor text, the editing flag and the code rows, so most
 * getters merely ask it. An edit starts with startEditing, may be reported midway by
 * flushPendingEdits and ends with finishEditing, which reports and commits it.
 */
#include "app/consultation/cards/documentation_card_state.h"

#include "app/codes/code_catalogs.h"
#include "app/codes/code_entry_rows.h"
#include "app/codes/code_field_entries.h"
#include "app/codes/code_field_state.h"
#include "app/consultation/cards/card_dictation.h"
#include "app/consultation/cards/documentation_card_list.h"
#include "app/consultation/cards/field_card_copy.h"
#include "app/consultation/screen/usage_events_service.h"
#include "app/core/app_strings.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/recording/dictation/field_live_transcript_state.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace tirva {

DocumentationCardState::DocumentationCardState(DocumentationCardContext& context,
                                               QString categoryKey, QString title,
                                               DocumentationCardInputs inputs, QObject* parent)
    : QObject(parent),
      context_(context),
      key_(std::move(categoryKey)),
      title_(std::move(title)),
      inputs_(std::move(inputs)),
      sweepStart_(context.clock.createTimer()) {
  // Built before dictation_, which takes a reference to it. The field text is passed as a
  // function, so CodeFieldState reads the current inputs_ at each call. Deferred steps have this
  // card as their timer context and are dropped when it is destroyed first.
  code_ = std::make_unique<CodeFieldState>(
      CodeFieldCard{
          key_, [this] { return inputs_.text; }, [this](const QString& text) { report(text); },
          [this](std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); }},
      context_.catalogs, context_.clock, context_.toasts);
  code_->initCodeField();
  RecordingStateNotifier& session = context_.session;
  dictation_ = std::make_unique<CardDictation>(
      key_, *code_, context_.clock, context_.toasts,
      CardDictationPorts{
          [this] { return context_.form.patientId(); }, [this] { return inputs_.text; },
          [&session]() -> const RecordingStateData& { return session.state(); },
          [&session](QString field, QString text, QString patientId) {
            return session.startFieldRecording(std::move(field), std::move(text),
                                               std::move(patientId));
          },
          [&session] { return session.stopFieldRecording(); },
          [this](const QString& key) { return AppStrings::of(&context_.language).tr(key); }});
  connect(&session, &RecordingStateNotifier::stateChanged, dictation_.get(),
          &CardDictation::followRecordingState);
  connect(code_.get(), &CodeFieldState::indicatorsChanged, this,
          &DocumentationCardState::dictationChanged);
  connect(&context_.fieldLiveTranscript, &FieldLiveTranscriptState::changed, this,
          &DocumentationCardState::dictationChanged);
  connect(code_.get(), &CodeFieldState::modeChanged, this, &DocumentationCardState::refreshSpans);
  connect(code_.get(), &CodeFieldState::editingChanged, this,
          &DocumentationCardState::editingChanged);
  connect(code_.get(), &CodeFieldState::editorTextChanged, this,
          &DocumentationCardState::editorTextChanged);
  // While the doctor edits the code rows, each change goes to the form at once.
  connect(code_->rows(), &CodeEntryRows::edited, this, [this] {
    // Row changes outside an open editor are not reported here; deleteEntry and clearField report
    // those themselves.
    if (code_->editing() && code_->codeMode()) report(code_->rows()->writeBackText());
  });
  connect(code_->rows(), &CodeEntryRows::countChanged, this, &DocumentationCardState::changed);
  // Only ICD rows carry marks. They depend on the provenance map and the register as well as on
  // the entry, hence the extra refreshes.
  if (isIcd()) {
    code_->rows()->setMarker([this](const BillingCodeEntry& entry) { return entryMarks(entry); });
    connect(&context_.icdProvenance, &IcdProvenanceNotifier::provenanceChanged, code_->rows(),
            &CodeEntryRows::refreshMarks);
    connect(code_.get(), &CodeFieldState::redrawRequested, code_->rows(),
            &CodeEntryRows::refreshMarks);
  }
  connect(&context_.protection, &FieldProtectionNotifier::stateChanged, this,
          &DocumentationCardState::changed);
  connect(&context_.voiceMode, &VoiceModeNotifier::stateChanged, this,
          &DocumentationCardState::followVoiceMode);
  connect(sweepStart_.get(), &ClockTimer::timeout, this, [this] {
    // Takes over sweeping_ instead of plain true, so a timeout that arrives after the sweep has
    // ended leaves the highlight off.
    sweepRunning_ = sweeping_;
    emit changed();
  });
  // Spans and sweep are brought up to date once by hand, since the signals above tell only of
  // later changes. This needs the text that initCodeField has set up.
  refreshSpans();
  followVoiceMode();
}

DocumentationCardState::~DocumentationCardState() = default;

QString DocumentationCardState::currentText() const {
  return code_->lastSyncedText();
}

QString DocumentationCardState::editorText() const {
  return code_->editorText();
}

void DocumentationCardState::setEditorText(const QString& text) {
  code_->setEditorText(text);
}

bool DocumentationCardState::editing() const {
  return code_->editing();
}

bool DocumentationCardState::structured() const {
  return code_->codeMode();
}

bool DocumentationCardState::codeField() const {
  return isCodeCategory(key_);
}

CodeEntryRows* DocumentationCardState::rows() const {
  return code_->rows();
}

bool DocumentationCardState::hasContent() const {
  return structured() ? code_->rows()->count() > 0 : !currentText().trimmed().isEmpty();
}

int DocumentationCardState::openGaps() const {
  return countOpenGaps(currentText(), inputs_.gender);
}

bool DocumentationCardState::hasPendingAiVersion() const {
  return context_.protection.pendingAiVersion(key_).has_value();
}

bool DocumentationCardState::retryBusy() const {
  const VoiceModeState& voice = context_.voiceMode.state();
  // A redo started by voice appears only in the voice mode, not in the inputs, so both are asked.
  return inputs_.isRecategorizing || (voice.mode == VoiceMode::redoing && voice.category == key_);
}

QString DocumentationCardState::voiceBanner() const {
  const VoiceModeState& voice = context_.voiceMode.state();
  if (voice.category != key_) return {};
  if (voice.mode == VoiceMode::directed || voice.mode == VoiceMode::editing)
    return voiceModeName(voice.mode);
  return {};
}

bool DocumentationCardState::dictating() const {
  return code_->dictating();
}

bool DocumentationCardState::processing() const {
  return code_->processing();
}

bool DocumentationCardState::corrected() const {
  return code_->corrected();
}

QString DocumentationCardState::liveTranscript() const {
  // The live transcript state is shared between fields and may still hold text; it is shown only
  // while this card dictates or processes.
  if (!dictating() && !processing()) return {};
  return context_.fieldLiveTranscript.textFor(key_).value_or(QString());
}

void DocumentationCardState::setInputs(DocumentationCardInputs inputs) {
  // The list hands every card its inputs on every change of the form; a card whose inputs
  // stayed the same has nothing to redraw.
  if (inputs == inputs_) return;
  // inputs_ must be replaced before onFieldValueChanged runs, because code_ reads the new text
  // through it; the old text is therefore kept here and passed along.
  const QString previous = inputs_.text;
  const bool genderChanged = inputs.gender != inputs_.gender;
  const bool insuranceChanged = inputs.privatePatient != inputs_.privatePatient;
  inputs_ = std::move(inputs);
  code_->onFieldValueChanged(previous);
  // Gap texts depend on the patient's gender and the hidden mark on the insurance, so each is
  // redrawn only when its own input changed.
  if (genderChanged) refreshSpans();
  if (insuranceChanged) code_->rows()->refreshMarks();
  emit changed();
}

void DocumentationCardState::startEditing() {
  if (code_->editing()) return;
  // The doctor edits the text as the card shows it: a filled gap's value is plain text there.
  const QString shown = structured() ? currentText() : withFilledMarkersResolved(currentText());
  // Remembers the raw field text only when resolving the markers changed what the editor shows.
  // finishEditing can then tell an editor that was merely opened and closed from a real edit, and
  // keeps the markers.
  openedOn_ = shown != currentText() ? std::optional(inputs_.text) : std::nullopt;
  // The text is set before editing is switched on, so whoever reacts to editingChanged finds it
  // ready.
  code_->setEditorText(shown);
  code_->setEditing(true);
}

void DocumentationCardState::finishEditing() {
  if (!code_->editing()) return;
  // The edited text and the untouched test rely on the open editor and openedOn_, so both are read
  // before these are reset below.
  const QString text = editedText();
  const bool keep = untouched(text);
  if (text != inputs_.text && !keep) report(text);
  openedOn_.reset();
  code_->setEditing(false);
  // An untouched edit goes back to the raw field text with its markers, not to the resolved text
  // the editor showed.
  commit(keep ? inputs_.text : text);
}

void DocumentationCardState::flushPendingEdits() {
  if (!code_->editing()) return;
  const QString text = editedText();
  // The editor stays open after a flush. A text equal to the field, or one that differs only by
  // the resolved markers, is no edit and is not reported.
  if (text == inputs_.text || untouched(text)) return;
  logInfo(QStringLiteral("[TitledMarkupField] Flushing pending edits for ") + key_);
  report(text);
}

void DocumentationCardState::acceptAiVersion() {
  context_.form.acceptPendingAiVersion(key_);
}

void DocumentationCardState::copyToClipboard() {
  const std::optional<QList<BillingCodeEntry>>& entries = code_->entries();
  const QString text = fieldCardCopyText(
      {key_, currentText(), structured() ? entries : std::nullopt, inputs_.showConsent,
       inputs_.consentText, inputs_.showDuration, inputs_.durationText, inputs_.gender});
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(text);
  // The clipboard is read back because setText returns no result. The usage event and the notice
  // follow only when the text really arrived.
  if (clipboard->text() != text) {
    logWarning(QStringLiteral("[TitledMarkupField] Copy to the clipboard failed for ") + key_);
    return;
  }
  sendCopyFieldEvent(context_.usageEvents, key_, int(text.size()), context_.form.patientId());
  context_.showNotice(u'"' + title_ + u'"' + kCopiedSuffix);
}

void DocumentationCardState::clearField() {
  if (structured()) {
    if (code_->rows()->count() == 0) return;
    // Empties the rows and reports once for the closed editor too; finishEditing does nothing
    // unless an edit is open.
    code_->rows()->reset({});
    report(QString());
    finishEditing();
    return;
  }
  if (code_->editing()) {
    // With an open editor, finishEditing does the reporting and committing of the empty text.
    code_->setEditorText(QString());
    finishEditing();
    return;
  }
  commit(QString());
  report(QString());
}

void DocumentationCardState::retry() {
  // The callback may be unset. canRetry was worked out by the list at its last rebuild, while
  // retryBusy looks at the voice mode now.
  if (context_.rerun && inputs_.canRetry && !retryBusy()) context_.rerun(key_);
}

void DocumentationCardState::activateGap(int gap) {
  // The gap index refers to the spans as last drawn. While the editor is open, gaps cannot be
  // activated.
  if (code_->editing() || gap < 0 || gap >= spans_.gaps.size()) return;
  const TemplateGap& tapped = spans_.gaps.at(gap);
  if (tapped.presetValue) {
    fillGap(tapped, *tapped.presetValue);
    return;
  }
  // Stored before the signal goes out, because a receiver may call answerGapValue at once. The gap
  // is a copy, so redrawing the spans meanwhile does not affect it.
  askedGap_ = tapped;
  // A filled gap is asked without its label and with its present value to change.
  const bool showLabel = tapped.kind != TemplateGapKind::filled;
  emit gapValueRequested(showLabel ? tapped.label : QString(), tapped.value.value_or(QString()));
}

void DocumentationCardState::answerGapValue(const QString& value) {
  if (!askedGap_) return;
  const TemplateGap gap = *askedGap_;
  // Cleared first, so one question takes one answer. An empty value cancels and leaves the text as
  // it is.
  askedGap_.reset();
  if (!value.isEmpty()) fillGap(gap, value);
}

void DocumentationCardState::editEntryCode(int row, const QString& code) {
  CodeEntryRows& rows = *code_->rows();
  if (row < 0 || row >= rows.count()) return;
  // Both the old and the new code lose their provenance, as the doctor now answers for the entry.
  // The old code has to be read before setData overwrites it.
  forgetProvenance(rows.entries().at(row).code);
  forgetProvenance(code);
  rows.setData(rows.index(row), code, CodeEntryRows::CodeRole);
}

void DocumentationCardState::editEntryDescription(int row, const QString& description) {
  CodeEntryRows& rows = *code_->rows();
  if (row < 0 || row >= rows.count()) return;
  forgetProvenance(rows.entries().at(row).code);
  rows.setData(rows.index(row), description, CodeEntryRows::DescriptionRole);
}

void DocumentationCardState::replaceEntry(int row, const QString& code,
                                          const QString& description) {
  CodeEntryRows& rows = *code_->rows();
  if (row < 0 || row >= rows.count()) return;
  forgetProvenance(rows.entries().at(row).code);
  forgetProvenance(code);
  rows.replaceAt(row, {code, description});
}

void DocumentationCardState::normalizeEntryCode(int row) {
  const CodeEntryRows& rows = *code_->rows();
  if (!isIcd() || row < 0 || row >= rows.count()) return;
  const BillingCodeEntry& entry = rows.entries().at(row);
  if (entry.code.trimmed().isEmpty()) return;
  const std::optional<BillingCodeEntry> known =
      context_.catalogs.icdRegister().lookupRegisterCode(entry.code);
  // The whole entry is compared, so a description that differs from the register's is replaced
  // along with the code. An unknown code stays as typed.
  if (known && *known != entry) replaceEntry(row, known->code, known->description);
}

void DocumentationCardState::deleteEntry(int row) {
  CodeEntryRows& rows = *code_->rows();
  if (row < 0 || row >= rows.count()) return;
  rows.removeAt(row);  // an open editor reports the change itself
  // Removing the last row empties the field and closes an open editor. With the editor closed,
  // nothing else reports the change, so it is done here.
  if (rows.count() == 0) {
    if (!code_->editing()) report(QString());
    finishEditing();
    return;
  }
  if (code_->editing()) return;
  const QString text = rows.writeBackText();
  report(text);
  commit(text);
}

int DocumentationCardState::addEntry() {
  // Editing must be on before the row is added, because row edits reach the form only while it is.
  // The result is the index of the new, last row.
  startEditing();
  code_->rows()->appendEmpty();
  return code_->rows()->count() - 1;
}

QVariantList DocumentationCardState::suggestions(const QString& query) const {
  return code_->suggestions(query);
}

CodeEntryMarks DocumentationCardState::entryMarks(const BillingCodeEntry& entry) const {
  const IcdProvenanceMap& provenance = context_.icdProvenance.provenance();
  const QString code = entry.code.trimmed();
  const std::optional<QString> cipher = ebmCipherOf(provenance, code);
  const IcdRegisterVocabulary& icdRegister = context_.catalogs.icdRegister();
  // An entry is hidden only if it has an EBM cipher and the patient is private. An empty code, or
  // a register that is not active, never gives the "not in register" mark.
  return {.hidden = inputs_.privatePatient && cipher.has_value(),
          .autoAdded = provenance.contains(code),
          .ebmCipher = cipher.value_or(QString()),
          .notInRegister =
              !code.isEmpty() && icdRegister.isActive() && !icdRegister.lookupRegisterCode(code)};
}

void DocumentationCardState::forgetProvenance(const QString& code) {
  if (isIcd()) context_.icdProvenance.remove(code);
}

QString DocumentationCardState::editedText() const {
  return code_->codeMode() ? code_->rows()->writeBackText() : code_->editorText();
}

bool DocumentationCardState::untouched(const QString& text) const {
  // Also false when the field changed since the editor opened, for instance through an earlier
  // flush: the remembered text then no longer describes the field.
  return openedOn_ && inputs_.text == *openedOn_ &&
         text == withFilledMarkersResolved(openedOn_->trimmed());
}

void DocumentationCardState::report(const QString& text) {
  context_.onChanged(key_, text);
}

// The card shows `text` from now on: trimmed, with its code view decided again.
void DocumentationCardState::commit(const QString& text) {
  code_->setEditorText(text.trimmed());
  code_->syncFromField(text);  // draws the spans again
}

void DocumentationCardState::fillGap(const TemplateGap& gap, const QString& value) {
  if (code_->editing()) return;
  const QString text = currentText();
  // The text may have changed since the chip was drawn; then the answer belongs nowhere.
  if (gap.end > text.size() || text.mid(gap.start, gap.end - gap.start) != gap.markerText) return;
  const QString filled = text.left(gap.start) + value + text.mid(gap.end);
  commit(filled);
  report(filled);
}

void DocumentationCardState::refreshSpans() {
  // Works on the committed text, not on what is being typed in the editor.
  spans_ = buildTemplateSpans(currentText(), true, inputs_.gender);
  emit changed();
}

void DocumentationCardState::followVoiceMode() {
  const bool sweep = context_.voiceMode.state().mode == VoiceMode::sweep;
  // sweeping_ says that the sweep mode is on, sweepRunning_ that this card's highlight has begun.
  // "history" has delay 0 and begins at once; "findings" waits 180 ms on the timer. A repeated
  // sweep state does not restart the wait.
  if (sweep && !sweeping_) {
    sweeping_ = true;
    const std::chrono::milliseconds delay = sweepStartDelay(key_);
    if (delay.count() == 0) {
      sweepRunning_ = true;
    } else {
      sweepStart_->start(delay);
    }
  } else if (!sweep && sweeping_) {
    // Stopping the timer keeps a card whose delay has not run out from lighting up after the
    // sweep.
    sweepStart_->stop();
    sweeping_ = false;
    sweepRunning_ = false;
  }
  // Sent even when the sweep did not change, since retryBusy and voiceBanner read the voice mode
  // too.
  emit changed();
}

}  // namespace tirva
