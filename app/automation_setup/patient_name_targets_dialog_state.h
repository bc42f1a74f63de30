#pragma once

#include "app/ui/dialog_outcome.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// What the patient-name dialog closes with.
struct PatientNameChoice {
  QStringList targets;
  QString concatenation;  // as typed; may be empty
};

// "Configure Patient Name Targets": which valid targets hold the name, in which order, and the
// text between them. Ids that are not among the available targets are dropped on opening.
class PatientNameTargetsDialogState : public QObject {
  Q_OBJECT
  // One map per selected or available target: "id", "name".
  Q_PROPERTY(QVariantList selected READ selectedRows NOTIFY changed)
  Q_PROPERTY(QVariantList available READ availableRows NOTIFY changed)
  Q_PROPERTY(QString concatenation READ concatenation WRITE setConcatenation NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
  static inline const QString kDialogFile =
      QStringLiteral("qrc:/Tirva/AutomationSetup/Names/PatientNameTargetsDialog.qml");
  using Target = QPair<QString, QString>;  // id, display name

  PatientNameTargetsDialogState(QList<Target> available, const QStringList& selected,
                                QString concatenation, QObject* parent = nullptr);

  const QStringList& selectedIds() const { return selected_; }
  QVariantList selectedRows() const;
  QVariantList availableRows() const;
  const QString& concatenation() const { return concatenation_; }
  void setConcatenation(const QString& text);
  bool canSave() const { return !selected_.isEmpty(); }

  Q_INVOKABLE void add(const QString& id);
  Q_INVOKABLE void remove(const QString& id);
  // A drag from row `from` to row `to`; moving down, `to` counts the rows without the moved one.
  Q_INVOKABLE void move(int from, int to);
  Q_INVOKABLE void save();
  Q_INVOKABLE void dismiss();

  QCoro::Task<std::optional<PatientNameChoice>> result() { return outcome_.result(); }

signals:
  void changed();
  void closed();

private:
  QString nameOf(const QString& id) const;

  QList<Target> available_;
  QStringList selected_;
  QString concatenation_;
  DialogOutcome<PatientNameChoice> outcome_;
};

}  // namespace tirva
