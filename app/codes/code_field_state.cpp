/*
 * Keeps one card's rows, editor text and indicators in step with its form field. A form change
 * enters through onFieldValueChanged(), which refreshes the editor text and has syncFromField()
 * choose the mode and refill the rows, unless the user is editing. In the other direction, only
 * free text typed while editing is written to the form here. An awaited correction is armed
 * beforehand and confirmed by the next form change that differs from the remembered text.
 */
#include "app/codes/code_field_state.h"

#include "app/codes/code_catalogs.h"
#include "app/codes/code_field_entries.h"
#include "app/ui/toast_sink.h"

#include <QPointer>
#include <QVariantMap>

namespace tirva {

CodeFieldState::CodeFieldState(CodeFieldCard card, CodeCatalogs& catalogs, Clock& clock,
                               ToastSink& toasts, QObject* parent)
    : QObject(parent),
      card_(std::move(card)),
      catalogs_(catalogs),
      clock_(clock),
      toasts_(toasts),
      rows_(this) {}

// A second call would connect the register again and double each redraw request.
void CodeFieldState::initCodeField() {
  lastSyncedText_ = card_.fieldValue().trimmed();
  editorText_ = lastSyncedText_;
  emit editorTextChanged();
  syncFromField();
  // Loads start without waiting: their results reach the card through the next search or
  // the register's revision, which is followed before anything can change it.
  const bool icd = card_.categoryKey == QLatin1String("icd");
  IcdRegisterVocabulary& icdRegister = catalogs_.icdRegister();
  if (icd) {
    connect(&icdRegister, &IcdRegisterVocabulary::revisionChanged, this,
            &CodeFieldState::redrawRequested);
  }
  if (CodeCatalog* catalog = catalogs_.codeCatalogForCategory(card_.categoryKey))
    catalog->ensureLoaded();
  // The register's cache is loaded even if the plain ICD catalogue was chosen above because the
  // register was not active yet.
  if (icd) icdRegister.ensureDiskCacheLoaded();
}

void CodeFieldState::onFieldValueChanged(const QString& previous) {
  const QString value = card_.fieldValue();
  if (value == previous) return;
  // While the user is editing, the new value must not overwrite the typed text; the correction
  // check below still runs.
  if (!editing_) {
    lastSyncedText_ = value.trimmed();
    editorText_ = lastSyncedText_;
    emit editorTextChanged();
    syncFromField();
  }
  if (awaitingCorrection_ && textBeforeCorrection_ && value.trimmed() != *textBeforeCorrection_) {
    // The wait ends before the step is scheduled, so another change before the next frame does not
    // confirm the same correction twice.
    awaitingCorrection_ = false;
    textBeforeCorrection_.reset();
    // The card's frame callback is not bound to this object, so the guarded pointer lets the step
    // do nothing if the object is gone by then.
    QPointer<CodeFieldState> self(this);
    card_.afterFrame([self] {
      if (self) self->showCorrectionSuccess();
    });
  }
}

// Text that is not a code list leaves entries_ without a value and empties the rows. The rows are
// refilled before modeChanged(), so its listeners already see rows that match the mode.
void CodeFieldState::syncFromField(const std::optional<QString>& text) {
  const QString synced = text.value_or(card_.fieldValue()).trimmed();
  entries_ = parseCodeFieldEntries(card_.categoryKey, synced);
  codeMode_ = entries_.has_value();
  lastSyncedText_ = synced;
  rows_.reset(entries_.value_or(QList<BillingCodeEntry>{}));
  emit modeChanged();
}

void CodeFieldState::showCorrectionSuccess() {
  corrected_ = true;
  processing_ = false;
  dictating_ = false;
  emit indicatorsChanged();
  toasts_.showToast(QStringLiteral("success"), kCorrectedToast, kToastMs);
  // The highlight ends after 2000 ms, one second before the 3000 ms given to the toast.
  clock_.singleShot(kCorrectedHighlight, this, [this] {
    corrected_ = false;
    emit indicatorsChanged();
  });
}

void CodeFieldState::setEditorText(const QString& text) {
  if (text == editorText_) return;
  editorText_ = text;
  emit editorTextChanged();
  // In code mode the rows carry the edits.
  if (editing_ && !codeMode_) card_.onChanged(text);
}

void CodeFieldState::setEditing(bool editing) {
  if (editing == editing_) return;
  editing_ = editing;
  emit editingChanged();
}

// Must be called before the corrected text reaches the form, because the confirmation is checked
// only when the value changes.
void CodeFieldState::awaitCorrection(const QString& textBefore) {
  awaitingCorrection_ = true;
  textBeforeCorrection_ = textBefore;
}

void CodeFieldState::stopAwaitingCorrection() {
  awaitingCorrection_ = false;
  textBeforeCorrection_.reset();
}

void CodeFieldState::setDictating(bool dictating) {
  if (dictating == dictating_) return;
  dictating_ = dictating;
  emit indicatorsChanged();
}

void CodeFieldState::setProcessing(bool processing) {
  if (processing == processing_) return;
  processing_ = processing;
  emit indicatorsChanged();
}

QVariantList CodeFieldState::suggestions(const QString& query) const {
  CodeCatalog* catalog = catalogs_.codeCatalogForCategory(card_.categoryKey);
  QVariantList list;
  // A category without a catalogue gives an empty list.
  if (!catalog) return list;
  for (const BillingCodeEntry& entry : catalog->search(query))
    list.append(QVariantMap{{QStringLiteral("code"), entry.code},
                            {QStringLiteral("description"), entry.description}});
  return list;
}

}  // namespace tirva
