#pragma once

#include "app/documentation/category_configuration_service.h"
#include "app/documentation/category_configurations_state.h"
#include "app/templates/quick_template.h"
#include "app/templates/template_apply_service.h"
#include "devstack/backend/template_fill_endpoint.h"

#include "tests/recording/session_fixture.h"
#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"

namespace tirva::test {

// A consultation's form and recording session against the backend stand-in with its
// template-fill endpoint, and what a fill request works with.
class TemplateFillFixture : public SessionFixture {
protected:
  QString httpBase() const {
    return backend.webSocketBase().replace(QStringLiteral("ws://"), QStringLiteral("http://"));
  }
  QString field(const char* key) const { return form.fieldValue(QString::fromLatin1(key)); }
  bool waitForFillRequest(std::size_t count = 1) {
    return backend.settle([&] { return fills.requests().size() >= count; });
  }
  // Moves the manual clock in steps of a second, letting the loopback traffic run.
  void wait(std::chrono::milliseconds total) { backend.advance(total, std::chrono::seconds(1)); }

  devstack::TemplateFillEndpoint fills{backend.server, clock,
                                       [](const QString& token) { return token == kValidToken; }};
  std::optional<QString> fillToken = kValidToken;
  TemplateFillServices fillServices{clock,
                                    [this]() -> QCoro::Task<std::optional<QString>> {
                                      std::optional<QString> token = fillToken;
                                      co_return token;
                                    },
                                    [this] { return httpBase(); }};
};

// The same for a signed-in account of the devstack whose categories the test seeds, and the
// template apply service over it.
class TemplateFixture : public TemplateFillFixture {
protected:
  TemplateFixture() { CategoryConfigurationService::clearCache(); }
  ~TemplateFixture() override { CategoryConfigurationService::clearCache(); }

  // The account's own categories, in this order.
  void seedCategories(const QStringList& keys) {
    Json rows = Json::array();
    for (qsizetype i = 0; i < keys.size(); ++i)
      rows.push_back({{"user_id", account.id},
                      {"category_key", keys[i]},
                      {"display_name", keys[i].toUpper()},
                      {"display_order", i}});
    devstack.control("POST", "/rows", Json{{"table", "user_report_categories"}, {"rows", rows}});
  }

  static QuickTemplate quickTemplate(const QString& id, const QString& name, Json data,
                                     Json docMap = nullptr) {
    return QuickTemplate::fromJson(Json{
        {"id", id}, {"name", name}, {"data", std::move(data)}, {"doc_map", std::move(docMap)}});
  }

  // Applies `chosen` as the panel does, answering a replace question with `replaceAnswer`.
  TemplateApplyResult apply(const QuickTemplate& chosen) {
    TemplateApplyRequest request{
        [this](TemplateReplaceRequest question) -> QCoro::Task<bool> {
          questions.push_back(question);
          const bool answer = replaceAnswer;
          co_return answer;
        },
        form.formValue(),
        [this](TemplateFillResult result) { fillResults.push_back(std::move(result)); },
        requester.get(),
        form,
        session,
        [this] { return stillShown; },
        chosen,
        std::nullopt};
    return runTask(applyService.applyTemplate(std::move(request)));
  }

  // Lets a background fill reach the stand-in and come back.
  bool waitForFill(std::size_t count = 1) {
    return backend.settle([&] { return fillResults.size() >= count; });
  }

  HostedDevstack devstack;
  HostedAccount account{devstack, clock, QStringLiteral("hno@praxis.example")};
  CategoryConfigurationService categoryService{account.client};
  CategoryConfigurationsState categories{categoryService};
  TemplateApplyService applyService{categories, fillServices};
  std::vector<TemplateReplaceRequest> questions;
  bool replaceAnswer = true;
  bool stillShown = true;
  std::vector<TemplateFillResult> fillResults;
  // The screen that asks; a case may let it go while a fill runs.
  std::unique_ptr<QObject> requester = std::make_unique<QObject>();
};

}  // namespace tirva::test
