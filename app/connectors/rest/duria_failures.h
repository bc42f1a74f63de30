#pragma once

#include "app/connectors/rest/duria_exception.h"
#include "app/connectors/rest/duria_response.h"

#include <chrono>
#include <exception>

namespace tirva {

// The error of a non-2xx answer: the context, the status, the title of an HTML error page (never
// any other part of the body), and a hint for 401 and 403.
DuriaException duriaHttpError(const QString& context, const DuriaResponse& response);

// What went wrong before a response arrived, as the log names it and the user reads it.
struct DuriaTransportFailure {
  QString kind;  // "timeout", "tls_handshake", "connection_refused", ...
  QString message;
};

// The failure of `error` (a TimeoutError or TransportError) during `operation` at `endpoint`;
// none for any other error, which passes unchanged.
std::optional<DuriaTransportFailure> describeDuriaTransportFailure(const std::exception_ptr& error,
                                                                   const QString& operation,
                                                                   const QString& endpoint,
                                                                   std::chrono::seconds limit);

}  // namespace tirva
