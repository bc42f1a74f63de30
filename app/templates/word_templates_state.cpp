/*
 * Caches the repository's answer in one shared settlement, started by the first reader.
 */
#include "app/templates/word_templates_state.h"

#include "app/templates/quick_template_repository.h"

namespace tirva {

WordTemplatesState::WordTemplatesState(QuickTemplateRepository& repository, QObject* parent)
    : QObject(parent), repository_(repository) {}

QCoro::Task<bool> WordTemplatesState::value() {
  if (!answer_) {
    answer_ = std::make_shared<Settlement<bool>>();
    settleFrom(repository_.hasWordTemplates(), answer_);
  }
  // This copy keeps the settlement alive for the waiting reader if invalidate() drops answer_
  // meanwhile.
  std::shared_ptr<Settlement<bool>> answer = answer_;
  co_return co_await answer->wait();
}

void WordTemplatesState::invalidate() {
  answer_.reset();
}

}  // namespace tirva
