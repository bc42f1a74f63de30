#pragma once

#include "app/codes/code_entry_rows.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tirva {

// One code list of the quick-template editor ("icd", "ebmleistung" or "privatleistung") as
// rows of code and description. Every change of a row, and every removal, hands the new list
// text to the change callback: the rows with a code, trimmed; the empty text when none is left.
//
// A list text that is neither a code list nor empty is the doctor's free text: it gets no rows
// and is never rewritten.
class QuickTemplateCodeList : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(tirva::CodeEntryRows* rows READ rows CONSTANT)
  Q_PROPERTY(bool holdsFreeText READ holdsFreeText CONSTANT)
public:
  QuickTemplateCodeList(QString title, const QString& categoryKey, const QString& text,
                        std::function<void(const QString&)> onChanged, QObject* parent = nullptr);

  QString title() const { return title_; }
  CodeEntryRows* rows() { return &rows_; }
  bool holdsFreeText() const { return holdsFreeText_; }

  // An empty row, which changes nothing until a code is typed. Refused (false) while the list
  // holds free text.
  Q_INVOKABLE bool addRow();
  Q_INVOKABLE void removeRow(int row);

private:
  QString title_;
  CodeEntryRows rows_;
  bool holdsFreeText_ = false;
};

}  // namespace tirva
