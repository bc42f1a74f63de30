#pragma once

#include "app/connectors/word/word_import_types.h"
#include "app/ui/dialog_outcome.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace tirva {

// "Müller | Max | 01.02.1960" as "Müller, Max · geb. 01.02.1960"; an identifier of fewer than
// three parts, or with an empty one, as it is.
QString letterCandidateLabel(const QString& patientIdentifier);

// The choice among the open letters of the import: a search over the patient and the template
// name, the first row of the filtered list taken by Enter.
class WordLetterPickerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
  // One map per shown letter: "label", "templateName" (empty when none), "hasTemplate".
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool open READ isOpen NOTIFY closed)
public:
  static inline const QString kDialogFile =
      QStringLiteral("qrc:/Tirva/Connectors/Word/WordLetterPickerDialog.qml");

  explicit WordLetterPickerState(QList<WordImportCandidate> candidates, QObject* parent = nullptr);

  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  QVariantList rows() const;
  QList<WordImportCandidate> shown() const;

  // Closes with the shown letter at `row`; the first row is what Enter takes. Out of range:
  // nothing happens.
  Q_INVOKABLE void choose(int row);
  bool isOpen() const { return outcome_.isOpen(); }
  Q_INVOKABLE void dismiss();

  QCoro::Task<std::optional<WordImportCandidate>> result() { return outcome_.result(); }

signals:
  void changed();
  void closed();

private:
  QList<WordImportCandidate> candidates_;
  QString searchText_;
  DialogOutcome<WordImportCandidate> outcome_;
};

}  // namespace tirva
