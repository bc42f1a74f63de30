/*
 * Turns failed calls into errors a user can act on and a log can sort. There are two separate
 * paths: duriaHttpError handles an answer that came with a bad status, and
 * describeDuriaTransportFailure handles a call that got no answer. The second picks a kind and a
 * message from the exception's type, then from its TransportFailure value, with the socket-level
 * cases sharing one sentence pattern.
 */
#include "app/connectors/rest/duria_failures.h"

#include <QRegularExpression>

namespace tirva {

namespace {

// The title of an HTML error page (a proxy's "502 Bad Gateway"). Any other reply body stays out
// of the error: it can echo the casefile sent, and the error text reaches logs and crash reports.
QString bodyDetail(const QString& body) {
  if (body.isEmpty()) return {};
  // The pattern ignores case and lets the title run over several lines, taking the shortest match.
  // It is static, so it is compiled only once.
  static const QRegularExpression title(
      QStringLiteral("<title>(.*?)</title>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // Without a match the captured text is empty, and so is the result. simplified() folds line
  // breaks and runs of spaces, which keeps the message on one line.
  return title.match(body).captured(1).simplified();
}

// The pointers refer to string literals, which live as long as the program, so the struct can be
// returned by value. Text built at run time must not be put here.
struct SocketClass {
  const char* kind;
  const char* summary;
  const char* hint;
};

SocketClass socketClass(TransportFailure failure) {
  switch (failure) {
    case TransportFailure::hostNotFound:
      return {"host_not_found", "host lookup failed",
              "The configured host name could not be resolved. Check the host name or use the "
              "correct LAN address."};
    case TransportFailure::networkUnreachable:
      return {"network_unreachable", "network was unreachable",
              "This computer has no route to the configured host. Check the LAN/VPN connection "
              "and host address."};
    case TransportFailure::connectTimeout:
      return {"socket_timeout", "connection attempt timed out",
              "The host did not answer. Check the LAN route, VPN, firewall, and saved port."};
    case TransportFailure::connectionRefused:
      return {"connection_refused", "connection was refused",
              "No service accepted the connection. Verify that the Duria REST service is "
              "running on the saved port."};
    // Takes the remaining values, including ones added to the enumeration later, so a new failure
    // still gets a usable message.
    default:
      return {"socket_failure", "socket connection failed",
              "Verify the saved host/port, that the Duria REST service is running, and that the "
              "firewall allows the port."};
  }
}

// TLS, protocol and client failures have sentences of their own; the rest go through socketClass.
// `at` already holds both the operation and the endpoint.
DuriaTransportFailure transportFailure(TransportFailure failure, const QString& at) {
  switch (failure) {
    case TransportFailure::tlsHandshake:
      return {QStringLiteral("tls_handshake"),
              QStringLiteral("Duria TLS handshake failed during %1. Check whether the URL should "
                             "use http or https and whether the local certificate is trusted.")
                  .arg(at)};
    case TransportFailure::protocol:
      return {QStringLiteral("http_protocol"),
              QStringLiteral("Duria HTTP protocol failed during %1 before a response was "
                             "received. Check the URL scheme and reverse proxy.")
                  .arg(at)};
    case TransportFailure::clientFailure:
      return {QStringLiteral("http_client"),
              QStringLiteral("Duria HTTP client failed during %1 before a response was "
                             "received. Verify the saved URL, port, proxy, and firewall.")
                  .arg(at)};
    default: {
      const SocketClass socket = socketClass(failure);
      // Qt reports the failure's class but not the operating system's error code.
      return {QString::fromLatin1(socket.kind),
              QStringLiteral("Duria %1 during %2. %3")
                  .arg(QString::fromLatin1(socket.summary), at, QString::fromLatin1(socket.hint))};
    }
  }
}

}  // namespace

DuriaException duriaHttpError(const QString& context, const DuriaResponse& response) {
  // The message grows in steps: "Duria login failed" with status 502 and a page title gives "Duria
  // login failed (502): 502 Bad Gateway". A 401 or 403 adds its hint after that.
  QString message = QStringLiteral("%1 (%2)").arg(context).arg(response.status);
  const QString detail = bodyDetail(response.body);
  if (!detail.isEmpty()) message += QStringLiteral(": ") + detail;
  if (response.status == 401) {
    message += QStringLiteral(" - Token ungültig/abgelaufen - bitte neu anmelden");
  } else if (response.status == 403) {
    message += QStringLiteral(" - Application-Id prüfen (exakt + Großschreibung)");
  }
  // The status goes along as a number too, so callers can test statusCode() instead of searching
  // the text.
  return DuriaException(message, response.status);
}

std::optional<DuriaTransportFailure> describeDuriaTransportFailure(const std::exception_ptr& error,
                                                                   const QString& operation,
                                                                   const QString& endpoint,
                                                                   std::chrono::seconds limit) {
  const QString at = operation + QStringLiteral(" at ") + endpoint;
  try {
    // An exception_ptr can be examined only by rethrowing it, so the catch clauses do the sorting.
    // The pointer must not be null; execute calls this only after it has caught something.
    std::rethrow_exception(error);
  } catch (const TimeoutError&) {
    return DuriaTransportFailure{
        QStringLiteral("timeout"),
        QStringLiteral("Duria request timed out during %1 after %2s. Verify the saved "
                       "host/port, that the Duria REST service is running, and that the "
                       "firewall allows the port.")
            .arg(at)
            .arg(limit.count())};
  } catch (const TransportError& failure) {
    return transportFailure(failure.failure(), at);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tirva
