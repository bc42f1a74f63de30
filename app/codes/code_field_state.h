#pragma once

#include "app/codes/code_entry_rows.h"
#include "app/platform/base/clock.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <optional>

namespace tirva {

class CodeCatalogs;
class ToastSink;

// What a documentation field card gives its code-field logic.
struct CodeFieldCard {
  QString categoryKey;
  // The form's current text of the category, as the card's inputs hold it.
  std::function<QString()> fieldValue;
  // Writes a text into the form field.
  std::function<void(const QString&)> onChanged;
  // Runs a step after the current frame has been drawn.
  std::function<void(std::function<void()>)> afterFrame;
};

// The code-field side of one documentation field card: whether the field's text is shown as
// code rows or as free text, the rows, the editor text kept in step with the form, and the
// confirmation of a spoken correction. Lives as long as its card; delayed steps end with it.
class CodeFieldState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool codeMode READ codeMode NOTIFY modeChanged)
  Q_PROPERTY(tirva::CodeEntryRows* rows READ rows CONSTANT)
  Q_PROPERTY(QString editorText READ editorText WRITE setEditorText NOTIFY editorTextChanged)
  Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
  Q_PROPERTY(bool corrected READ corrected NOTIFY indicatorsChanged)
  Q_PROPERTY(bool dictating READ dictating WRITE setDictating NOTIFY indicatorsChanged)
  Q_PROPERTY(bool processing READ processing WRITE setProcessing NOTIFY indicatorsChanged)
public:
  static constexpr std::chrono::milliseconds kCorrectedHighlight{2000};
  static constexpr int kToastMs = 3000;
  static inline const QString kCorrectedToast = QStringLiteral("Feld erfolgreich korrigiert");

  CodeFieldState(CodeFieldCard card, CodeCatalogs& catalogs, Clock& clock, ToastSink& toasts,
                 QObject* parent = nullptr);

  // Once, before the card is first drawn: editor text, mode and rows from the field value; the
  // field's catalogue starts loading, and an "icd" card follows the register.
  void initCodeField();
  // The form's value may differ from `previous`: taken over unless the user is editing, and a
  // spoken correction that was awaited is confirmed.
  void onFieldValueChanged(const QString& previous);
  // Mode, entries and rows decided again from `text` (the field value when none is given).
  void syncFromField(const std::optional<QString>& text = std::nullopt);
  void showCorrectionSuccess();

  bool codeMode() const { return codeMode_; }
  const std::optional<QList<BillingCodeEntry>>& entries() const { return entries_; }
  CodeEntryRows* rows() { return &rows_; }
  QString lastSyncedText() const { return lastSyncedText_; }
  QString editorText() const { return editorText_; }
  // The editor's text changed; while the user edits free text it goes into the form unchanged.
  void setEditorText(const QString& text);
  bool editing() const { return editing_; }
  void setEditing(bool editing);
  // Set by the card's dictation handling when a correction finished and its text is awaited.
  void awaitCorrection(const QString& textBefore);
  bool awaitingCorrection() const { return awaitingCorrection_; }
  void stopAwaitingCorrection();
  bool corrected() const { return corrected_; }
  bool dictating() const { return dictating_; }
  void setDictating(bool dictating);
  bool processing() const { return processing_; }
  void setProcessing(bool processing);

  // The suggestions of the field's catalogue for `query`, as {code, description} maps; asked
  // anew each time, so that the "icd" field follows the register.
  Q_INVOKABLE QVariantList suggestions(const QString& query) const;

signals:
  void modeChanged();
  void editorTextChanged();
  void editingChanged();
  void indicatorsChanged();
  // The register changed: hints and suggestions are to be drawn again.
  void redrawRequested();

private:
  CodeFieldCard card_;
  CodeCatalogs& catalogs_;
  Clock& clock_;
  ToastSink& toasts_;
  CodeEntryRows rows_;
  std::optional<QList<BillingCodeEntry>> entries_;
  bool codeMode_ = false;
  QString lastSyncedText_;
  QString editorText_;
  bool editing_ = false;
  bool awaitingCorrection_ = false;
  std::optional<QString> textBeforeCorrection_;
  bool corrected_ = false;
  bool dictating_ = false;
  bool processing_ = false;
};

}  // namespace tirva
