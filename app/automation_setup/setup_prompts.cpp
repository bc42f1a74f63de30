/*
 * Queues the page's questions and resumes each asker with its own answer. `ask` puts a question at
 * the end and waits on its shared Answer; the page's reply reaches `answer`, which removes the
 * front question, settles it and shows the next. The public askers then turn the raw QVariant into
 * a text or a bool.
 */
#include "app/automation_setup/setup_prompts.h"

#include <QCoreApplication>

#include <qcoro/qcorosignal.h>

#include <utility>

namespace tirva {

namespace {

const QString kConfirmation = QStringLiteral("confirmation");

}  // namespace

QCoro::Task<QVariant> SetupPrompts::ask(QString kind, std::function<void()> show) {
  // Shared by the queue and the waiting coroutine, since the question is removed from the queue
  // before the waiter reads the value.
  auto answer = std::make_shared<Answer>();
  questions_.push_back({std::move(kind), std::move(show), answer});
  if (questions_.size() == 1) questions_.front().show();
  // `show` may lead to an answer before this line is reached. The signal would then already be
  // over and waiting for it would never end.
  if (!answer->value) co_await qCoro(&answer->given, &SettleSignal::settled);
  co_return *answer->value;
}

void SetupPrompts::answer(const QString& kind, QVariant value) {
  if (questions_.empty() || questions_.front().kind != kind) return;
  const std::shared_ptr<Answer> answered = questions_.front().answer;
  questions_.pop_front();
  answered->value = std::move(value);
  emit answered->given.settled();
  if (!questions_.empty()) questions_.front().show();
}

// The requests are named locals: GCC 12 destroys the temporaries of a co_await expression twice.
QCoro::Task<std::optional<QString>> SetupPrompts::askText(QString kind) {
  std::function<void()> show = [this, kind] { emit textRequested(kind); };
  QCoro::Task<QVariant> asking = ask(kind, std::move(show));
  const QVariant answer = co_await std::move(asking);
  // A cancel arrives as an invalid QVariant and fails this test. Of real texts, " Main " gives
  // "Main", and blanks alone give none.
  if (answer.typeId() != QMetaType::QString) co_return std::nullopt;
  const QString text = answer.toString().trimmed();
  if (text.isEmpty()) co_return std::nullopt;
  co_return text;
}

QCoro::Task<bool> SetupPrompts::askConfirmation(ConfirmationRequest request, bool destructive) {
  // The request is copied into the function, because it may be shown only much later, when its
  // turn comes.
  std::function<void()> show = [this, request, destructive] {
    emit confirmationRequested(request.title, request.text, request.cancelLabel,
                               request.confirmLabel, destructive);
  };
  QCoro::Task<QVariant> asking = ask(kConfirmation, std::move(show));
  const QVariant answer = co_await std::move(asking);
  if (answer.typeId() != QMetaType::Bool) co_return false;  // cancelled with the page
  co_return answer.toBool();
}

void SetupPrompts::answerText(const QString& kind, const QVariant& text) {
  answer(kind, text);
}

void SetupPrompts::answerConfirmation(bool confirmed) {
  answer(kConfirmation, confirmed);
}

void SetupPrompts::cancel() {
  // The queue is emptied first, so a question asked by a resumed waiter starts a fresh queue and
  // is not swept up here. `open` keeps the answers alive until both loops are done.
  const std::deque<Question> open = std::exchange(questions_, {});
  for (const Question& question : open) {
    question.answer->value = QVariant();
    emit question.answer->given.settled();
  }
  // A second loop, so that every question has its value before the first waiter runs.
  for (const Question& question : open)
    QCoreApplication::sendPostedEvents(&question.answer->given, QEvent::MetaCall);
}

}  // namespace tirva
