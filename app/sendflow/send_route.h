#pragma once

#include "app/consultation/send/browser_send_values.h"
#include "app/consultation/send/consultation_send_flow.h"
#include "app/recording/form/patient_form_data.h"
#include "app/ui/screen_state.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CdpClient;
class ConversationPageState;

// What the send flow hands a transfer route: the screen's guard, the form without the texts of
// inactive categories, with the consent and duration lines, and what the send is bound to
// (a route writes with the binding's values, never with the shared session's). A route goes on
// with its send while the screen lives (`page.alive()`); what it shows asks `if (page)`.
struct RouteRequest {
  StateGuard<ConversationPageState> page;
  PatientFormData form;
  std::optional<QString> patientName;
  std::shared_ptr<CdpClient> browser;  // mode "cdp" only
  std::optional<BrowserFieldMappings> cdpFieldMappings;
  std::optional<qint64> windowHandle;
  SendBinding binding;
  std::optional<QString> practicePatientName;  // the practice system's patient, as confirmed
};

// What a route reports of its send. Sent: the success message the completion shows. Not sent:
// the route has already told the doctor why, and nothing is completed.
struct RouteOutcome {
  std::function<void()> showSuccess;

  bool sent() const { return static_cast<bool>(showSuccess); }
  static RouteOutcome notSent() { return {}; }
};

// One way of handing documentation to the practice system (files, an API, the browser record,
// the word processor, the recorded automation).
class SendRoute {
public:
  virtual ~SendRoute() = default;
  virtual QCoro::Task<RouteOutcome> send(RouteRequest request) = 0;
};

// The route of each transfer mode.
struct SendRoutes {
  SendRoute& fileTransfer;   // "file_transfer", "gdt"
  SendRoute& api;            // "api"
  SendRoute& browser;        // "cdp"
  SendRoute& wordProcessor;  // "word_com"
  SendRoute& sequence;       // "native" and any other value
};

}  // namespace tirva
