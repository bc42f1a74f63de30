#pragma once

#include "app/ui/dialog_outcome.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace tirva {

// What the doctor decides after a casefile send that wrote some topics but not all.
enum class DuriaRetryChoice { retryFailed, acceptUnsent };

// The dialog after a partial casefile send: it names the failed topics and offers to send only
// those again or to finish with them unsent. Closing it otherwise keeps the consultation open.
class DuriaRetryState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QStringList failedTopics READ failedTopics CONSTANT)
  Q_PROPERTY(bool open READ isOpen NOTIFY closed)
public:
  static inline const QString kDialogFile =
      QStringLiteral("qrc:/Tirva/Connectors/Rest/DuriaRetryDialog.qml");

  DuriaRetryState(QString message, QStringList failedTopics, QObject* parent = nullptr)
      : QObject(parent), message_(std::move(message)), failedTopics_(std::move(failedTopics)) {}

  const QString& message() const { return message_; }
  const QStringList& failedTopics() const { return failedTopics_; }
  bool isOpen() const { return outcome_.isOpen(); }

  Q_INVOKABLE void retryFailed() { close(DuriaRetryChoice::retryFailed); }
  Q_INVOKABLE void acceptUnsent() { close(DuriaRetryChoice::acceptUnsent); }
  Q_INVOKABLE void dismiss() { close(std::nullopt); }

  // The choice; none when the dialog closed without one.
  QCoro::Task<std::optional<DuriaRetryChoice>> result() { return outcome_.result(); }

signals:
  void closed();

private:
  void close(std::optional<DuriaRetryChoice> choice) {
    if (outcome_.close(choice)) emit closed();
  }

  QString message_;
  QStringList failedTopics_;
  DialogOutcome<DuriaRetryChoice> outcome_;
};

}  // namespace tirva
