#pragma once

#include "app/sendflow/send_route.h"

namespace tirva {

class CategoryConfigurationsState;
class DialogHost;
class LanguageState;
class ToastSink;
class WordOutputService;

struct WordComRouteServices {
  WordOutputService& output;
  ToastSink& toasts;
  DialogHost& dialogs;
  const LanguageState& language;
  CategoryConfigurationsState& categories;
};

// The mode "word_com": the documentation written into the patient's open letter under the
// headings of the document map of the template the send was bound to. The word-processor send
// reports every outcome itself; only a written letter counts as sent, and a screen that went
// meanwhile gets nothing.
class WordComSendRoute final : public SendRoute {
public:
  explicit WordComSendRoute(WordComRouteServices services) : services_(services) {}

  QCoro::Task<RouteOutcome> send(RouteRequest request) override;

private:
  WordComRouteServices services_;
};

}  // namespace tirva
