/*
 * Builds the typed errors and turns caught exceptions into text for log lines. The constructors
 * all go through TirvaError, which stores the message, its UTF-8 form and the stack. The three
 * text functions rethrow the exception_ptr they are given, because a catch handler is where its
 * type can be told; they differ in how much of the error's own text they let through.
 */
#include "app/platform/base/errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tirva {

// Members are initialised in declaration order, so message_ is already filled when utf8_ is made
// from it. what() hands out a pointer into utf8_, valid as long as the error lives.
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

QString errorTypeName(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("none");
  try {
    std::rethrow_exception(error);
  } catch (...) {
    // Also knows the type of a thrown value that is no std::exception, but answers only inside a
    // handler.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return QStringLiteral("unknown");
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type->name());
    if (name.startsWith(QLatin1String("tirva::"))) name.remove(0, 7);
    return name;
  }
}

QString ownErrorText(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("no error");
  try {
    std::rethrow_exception(error);
  } catch (const TirvaError& own) {
    return own.message();
  } catch (const std::exception& foreign) {
    // A std::runtime_error with the text "boom" gives "std::runtime_error [redacted, 4
    // characters]".
    return errorTypeName(error) + QStringLiteral(" [redacted, %1 characters]")
                                      .arg(QString::fromUtf8(foreign.what()).size());
  } catch (...) {
    return errorTypeName(error);
  }
}

}  // namespace tirva
