#pragma once

#include "app/connectors/word/word_send_result.h"
#include "app/ui/dialog_outcome.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tirva {

// The send guard: which of the letter's sections may be overwritten. Sections edited by hand in
// the letter start unticked, the others ticked; confirming needs at least one ticked.
class WordSendGuardState : public QObject {
  Q_OBJECT
  // One map per section: "category", "name", "modified".
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)
  // The ticked sections' categories.
  Q_PROPERTY(QStringList chosen READ chosen NOTIFY changed)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
  Q_PROPERTY(bool open READ isOpen NOTIFY closed)
public:
  static inline const QString kDialogFile =
      QStringLiteral("qrc:/Tirva/Connectors/Word/WordSendGuardDialog.qml");

  WordSendGuardState(QList<WordSendGap> gaps, QMap<QString, QString> displayNames,
                     QObject* parent = nullptr);

  QVariantList rows() const;
  QStringList chosen() const;
  bool canConfirm() const { return !chosen_.isEmpty(); }
  bool isOpen() const { return outcome_.isOpen(); }

  Q_INVOKABLE void toggle(const QString& category);
  // Closes with the ticked sections; does nothing while none is ticked.
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void dismiss();

  // The ticked sections once confirmed; none when closed otherwise.
  QCoro::Task<std::optional<QSet<QString>>> result() { return outcome_.result(); }

signals:
  void changed();
  void closed();

private:
  QList<WordSendGap> gaps_;
  QMap<QString, QString> displayNames_;
  QSet<QString> chosen_;
  DialogOutcome<QSet<QString>> outcome_;
};

}  // namespace tirva
