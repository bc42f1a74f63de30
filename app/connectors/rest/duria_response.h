#pragma once

#include "app/platform/http/http_request.h"

#include <QString>

namespace tirva {

// A response of the Duria REST service, its body read as text in the charset its Content-Type
// names (ISO-8859-1 when it names none).
struct DuriaResponse {
  int status = 0;
  QList<HttpHeader> headers;
  QString body;

  bool isSuccess() const { return status >= 200 && status < 300; }
  static DuriaResponse from(const HttpResponse& response);
};

}  // namespace tirva
