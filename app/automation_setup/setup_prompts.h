#pragma once

#include "app/backup/cloud_restore_flow.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The setup page's two questions, a text prompt and a confirmation: the page shows what is
// requested and hands the answer back. An answer resumes its waiter through a queued call to
// this object, so `cancel` runs those calls itself: the waiters of a page that goes finish while
// what they hold (the hotkey, a native target record) can still be released.
class SetupPrompts : public QObject {
  Q_OBJECT
public:
  explicit SetupPrompts(QObject* parent) : QObject(parent) {}

  // The trimmed, non-empty text; none for a cancel or an answer that is no text.
  QCoro::Task<std::optional<QString>> askText(QString kind);
  QCoro::Task<bool> askConfirmation(ConfirmationRequest request, bool destructive);
  // The page's answers: a text (or nothing for cancel), and the confirmation's.
  void answerText(const QVariant& text) { emit textAnswered(text); }
  void answerConfirmation(bool confirmed) { emit confirmationAnswered(confirmed); }
  // Answers both questions as cancelled and resumes their waiters now.
  void cancel();

signals:
  // `kind` "windowQuery" or "targetName".
  void textRequested(const QString& kind);
  void textAnswered(const QVariant& text);
  void confirmationRequested(const QString& title, const QString& text, const QString& cancel,
                             const QString& confirm, bool destructive);
  void confirmationAnswered(bool confirmed);
};

}  // namespace tirva
