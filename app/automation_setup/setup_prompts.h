#pragma once

#include "app/backup/cloud_restore_flow.h"
#include "app/platform/base/async.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The setup page's questions, text prompts and confirmations, asked one at a time: a question
// asked while another is open waits for its turn (the transfer hotkey asks for a target's name
// while the window query may be open), and an answer goes only to the question it answers.
// An answer resumes its waiter through a queued call, so `cancel` runs those calls itself: the
// waiters of a page that goes finish while what they hold (the hotkey, a native target record)
// can still be released.
class SetupPrompts : public QObject {
  Q_OBJECT
public:
  explicit SetupPrompts(QObject* parent) : QObject(parent) {}

  // `kind` "windowQuery" or "targetName": the trimmed, non-empty text; none for a cancel or an
  // answer that is no text.
  QCoro::Task<std::optional<QString>> askText(QString kind);
  QCoro::Task<bool> askConfirmation(ConfirmationRequest request, bool destructive);
  // The page's answers to the question it shows: the text prompt of `kind` (a text, or nothing
  // for cancel) and the confirmation. An answer to a question that is not shown is dropped.
  void answerText(const QString& kind, const QVariant& text);
  void answerConfirmation(bool confirmed);
  // Answers every question, the one shown and those waiting, as cancelled and resumes their
  // waiters now.
  void cancel();

signals:
  void textRequested(const QString& kind);
  void confirmationRequested(const QString& title, const QString& text, const QString& cancel,
                             const QString& confirm, bool destructive);

private:
  struct Answer {
    std::optional<QVariant> value;
    SettleSignal given;
  };
  struct Question {
    QString kind;
    std::function<void()> show;
    std::shared_ptr<Answer> answer;
  };

  // Queues the question, shows it when none is open, and answers what it was answered.
  QCoro::Task<QVariant> ask(QString kind, std::function<void()> show);
  void answer(const QString& kind, QVariant value);

  std::deque<Question> questions_;  // the first one is shown
};

}  // namespace tirva
