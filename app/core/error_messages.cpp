/*
 * Maps a caught exception to a translated text. localizedErrorMessage rethrows it to recover its
 * type; database, authentication and other standard exceptions then go to helpers that look at
 * codes or words, while socket, timeout and HTTP status errors have one fixed text each. Within
 * each helper the tests run in order and the first match decides.
 */
#include "app/core/error_messages.h"

#include "app/platform/base/errors.h"

#include <QStringList>

namespace tirva {

namespace {

// The words must be given in lower case, because the callers lower only the text.
bool containsAny(const QString& lowerText, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (lowerText.contains(QLatin1String(word))) return true;
  }
  return false;
}

QString databaseMessage(const AppStrings& strings, const DatabaseError& error) {
  const QString& code = error.code();
  if (code == QLatin1String("23505")) return strings.tr("error.duplicate");
  if (code == QLatin1String("42501")) return strings.tr("error.permission");
  if (code == QLatin1String("08000") || code == QLatin1String("08003") ||
      code == QLatin1String("08006")) {
    return strings.tr("error.networkUnavailable");
  }
  // Reached only when no code above matched, and it wins over showing the code. Without these
  // words, a code "12345" gives the save text followed by " (12345)".
  if (containsAny(error.message().toLower(), {"network", "connection"})) {
    return strings.tr("error.networkUnavailable");
  }
  // Without a code there is nothing useful to put in parentheses.
  if (code.isEmpty()) return strings.tr("error.save");
  return strings.tr("error.save") + QStringLiteral(" (") + code + QStringLiteral(")");
}

QString authMessage(const AppStrings& strings, const AuthError& error) {
  // Tested before the status, so invalid credentials that arrive with 401 are not reported as an
  // expired session.
  if (error.errorCode() == QLatin1String("invalid_credentials")) {
    return strings.tr("auth.invalidCredentials");
  }
  const QString& status = error.status();
  if (status == QLatin1String("401")) return strings.tr("error.sessionExpired");
  if (status == QLatin1String("403")) return strings.tr("error.permission");
  if (status == QLatin1String("400")) return strings.tr("auth.invalidCredentials");
  return strings.tr("error.authentication");
}

QString foreignMessage(const AppStrings& strings, const std::exception& error) {
  const QString text = QString::fromUtf8(error.what()).toLower();
  // The order of the groups matters: "Connection timeout" has words of two groups and gets the
  // network text because this test runs first.
  if (containsAny(text, {"network", "connection", "internet"})) {
    return strings.tr("error.networkUnavailable");
  }
  if (containsAny(text, {"timeout"})) return strings.tr("error.timeout");
  if (containsAny(text, {"permission", "unauthorized"})) return strings.tr("error.permission");
  if (containsAny(text, {"duplicate", "unique"})) return strings.tr("error.duplicate");
  return strings.tr("error.unexpected");
}

}  // namespace

QString localizedErrorMessage(const AppStrings& strings, const std::exception_ptr& error) {
  // std::rethrow_exception must not be given a null pointer, so an empty error is answered here.
  if (!error) return strings.tr("error.unexpected");
  try {
    std::rethrow_exception(error);
  } catch (const DatabaseError& e) {
    return databaseMessage(strings, e);
  } catch (const AuthError& e) {
    return authMessage(strings, e);
  } catch (const SocketError&) {
    return strings.tr("error.networkUnavailable");
  } catch (const TimeoutError&) {
    return strings.tr("error.timeout");
  } catch (const HttpStatusError&) {
    return strings.tr("error.server");
  } catch (const std::exception& e) {
    return foreignMessage(strings, e);
  } catch (...) {
    return strings.tr("error.unexpected");
  }
}

}  // namespace tirva
