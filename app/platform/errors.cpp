/*
 * Builds the exception types and turns a caught exception into text. The derived types pass their
 * message to TirvaError, which records the stack at construction, and add their own codes.
 */
#include "app/platform/errors.h"

namespace tirva {

TirvaError::TirvaError(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8()), stack_(captureStack()) {}

DatabaseError::DatabaseError(QString code, QString message, QString details, QString hint)
    : TirvaError(std::move(message)),
      code_(std::move(code)),
      details_(std::move(details)),
      hint_(std::move(hint)) {}

AuthError::AuthError(QString status, QString errorCode, QString message)
    : TirvaError(std::move(message)),
      status_(std::move(status)),
      errorCode_(std::move(errorCode)) {}

HttpStatusError::HttpStatusError(int status, QString message)
    : TirvaError(std::move(message)), status_(status) {}

// The null check comes first because rethrowing a null pointer is undefined; rethrowing is how the
// stored exception's type is reached.
QString describeError(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("no error");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace tirva
