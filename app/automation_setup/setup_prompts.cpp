#include "app/automation_setup/setup_prompts.h"

#include <QCoreApplication>

#include <qcoro/qcorosignal.h>

namespace tirva {

QCoro::Task<std::optional<QString>> SetupPrompts::askText(QString kind) {
  emit textRequested(kind);
  const QVariant answer = co_await qCoro(this, &SetupPrompts::textAnswered);
  if (answer.typeId() != QMetaType::QString) co_return std::nullopt;
  const QString text = answer.toString().trimmed();
  if (text.isEmpty()) co_return std::nullopt;
  co_return text;
}

QCoro::Task<bool> SetupPrompts::askConfirmation(ConfirmationRequest request, bool destructive) {
  emit confirmationRequested(request.title, request.text, request.cancelLabel, request.confirmLabel,
                             destructive);
  co_return co_await qCoro(this, &SetupPrompts::confirmationAnswered);
}

void SetupPrompts::cancel() {
  emit textAnswered(QVariant());
  emit confirmationAnswered(false);
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace tirva
