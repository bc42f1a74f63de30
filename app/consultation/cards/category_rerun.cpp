/*
 * Runs the categorization again for a single category and reports the outcome as a message.
 * recategorizeCategory starts the coroutine, which checks its preconditions, marks the key in
 * regenerating_, awaits the answer and hands it to apply. That set is also what the change
 * callback receives; it bars a second run for a key in progress, while other keys can run
 * alongside.
 */
#include "app/consultation/cards/category_rerun.h"

#include "app/consultation/cards/rerun_categorization_service.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

QString quoted(const QString& text) {
  return u'"' + text + u'"';
}

}  // namespace

CategoryRerun::CategoryRerun(CategoryRerunPorts ports, QObject* parent)
    : QObject(parent), ports_(std::move(ports)) {}

QCoro::Task<> CategoryRerun::recategorizeCategory(QString key) {
  return rerunCategory(this, std::move(key));
}

QCoro::Task<> CategoryRerun::rerunCategory(Self self, QString key) {
  const QString patientId = self->ports_.patientId();
  if (patientId.isEmpty() || self->regenerating_.contains(key)) co_return;
  if (!self->ports_.hasTranscript()) {
    self->ports_.showMessage(QStringLiteral("warning"),
                             QStringLiteral("categorization.noTranscript"), {}, {});
    co_return;
  }
  self->setRegenerating(key, true);
  logInfo(QStringLiteral("[RECATEGORIZE] Re-running category ") + quoted(key) +
          QStringLiteral(" for patient: ") + patientId);
  // Filled in the handlers but shown after them: they may run when the object is already gone, so
  // they must not touch self.
  std::optional<QString> failure;
  try {
    QStringList categories;
    categories.append(key);  // a braced list here trips GCC 12's coroutine frames
    const Json answer = co_await self->ports_.rerun(patientId, std::move(categories));
    if (!self) co_return;
    // apply gets the id the run was started with, even if the patient has changed during the
    // await.
    if (self->ports_.apply(key, answer, patientId)) {
      logInfo(QStringLiteral("[RECATEGORIZE] Successfully updated ") + quoted(key));
      self->ports_.showMessage(QStringLiteral("success"),
                               QStringLiteral("categorization.fieldSuccess"),
                               QStringLiteral("field"), key);
    } else {
      // A refused answer shows the user no message, and the key is still released below.
      logInfo(QStringLiteral("[RECATEGORIZE] Result for ") + quoted(key) +
              QStringLiteral(" discarded by validation."));
    }
  } catch (const RerunCategorizationException& error) {
    logWarning(QStringLiteral("[RECATEGORIZE] Field error: ") + error.message());
    failure = error.message();
  } catch (...) {
    failure = describeError(std::current_exception());
    logWarning(QStringLiteral("[RECATEGORIZE] Unexpected field error: ") +
               errorTypeName(std::current_exception()));
  }
  if (!self) co_return;
  if (failure) {
    self->ports_.showMessage(QStringLiteral("error"), QStringLiteral("categorization.error"),
                             QStringLiteral("error"), *failure);
  }
  // Reached after success, refusal and failure alike; without it the check at the top would bar
  // the key from then on.
  self->setRegenerating(key, false);
}

void CategoryRerun::setRegenerating(const QString& key, bool running) {
  if (running) {
    regenerating_.insert(key);
  } else {
    regenerating_.remove(key);
  }
  ports_.regeneratingChanged(regenerating_);
}

}  // namespace tirva
