#include "app/sendflow/word_com_route.h"

#include "app/connectors/word/word_output_service.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/screen/conversation_ui_state.h"
#include "app/documentation/category_configurations_state.h"
#include "app/platform/base/json.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

// The bound template's map; none without a binding, without a map or with one that does not
// read as a map (the send then says the template was not applied).
std::optional<DocMap> boundDocMap(const std::optional<TemplateBinding>& binding) {
  if (!binding || !binding->docMap) return std::nullopt;
  const std::optional<Json> json = parseJson(binding->docMap->toUtf8());
  if (!json) return std::nullopt;
  return DocMap::fromJson(*json);
}

// The completion of a written letter: kept for the send flow, which runs it once the route has
// answered.
QCoro::Task<> keepSuccess(std::function<void()>* slot, std::function<void()> showSuccess) {
  *slot = std::move(showSuccess);
  co_return;
}

}  // namespace

QCoro::Task<RouteOutcome> WordComSendRoute::send(RouteRequest request) {
  const StateGuard<ConversationPageState> page = request.page;
  QMap<QString, QString> displayNames;
  try {
    const CategoryList categories = co_await services_.categories.value();
    for (const CategoryConfiguration& category : categories)
      displayNames.insert(category.categoryKey, category.displayName);
  } catch (...) {
    // The guard then names the sections by their keys.
    logWarning(QStringLiteral("[WORD_SEND] Category names not available: ") +
               describeError(std::current_exception()));
  }
  if (!page) co_return RouteOutcome::notSent();
  WordSendRequest word{displayNames, boundDocMap(request.binding.templateBinding),
                       std::move(request.form), page->ui().state().patientGender,
                       request.patientName};
  logInfo(QStringLiteral("[WORD_SEND] Route started, document map bound: ") +
          (word.docMap ? QStringLiteral("yes") : QStringLiteral("no")));
  std::function<void()> showSuccess;
  // Named first: GCC 12 mishandles aggregates and lambdas made inside a co_await expression.
  WordSendScreen screen{[page] { return page.actsOnSession(); }, services_.toasts,
                        services_.dialogs, services_.language};
  WordSendCompletion completion = [&showSuccess](std::function<void()> show) {
    return keepSuccess(&showSuccess, std::move(show));
  };
  co_await services_.output.send(std::move(screen), std::move(word), std::move(completion));
  if (!showSuccess) co_return RouteOutcome::notSent();
  co_return RouteOutcome{std::move(showSuccess)};
}

}  // namespace tirva
