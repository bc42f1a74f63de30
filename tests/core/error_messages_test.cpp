/*
 * Checks how a caught error becomes a text for the user. localizedErrorMessage takes the strings
 * of one language and a std::exception_ptr, and settles on a translation key from the error's
 * type, its code or status, and for some errors the words in its message. One test walks a table
 * of errors and expected keys, the other pins the final wording in two languages.
 */
#include "app/core/error_messages.h"
#include "app/platform/base/errors.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Holding the error as an exception_ptr lets unrelated exception types, a thrown int and a null
// pointer share one table.
struct Case {
  const char* name;
  std::exception_ptr error;
  const char* key;
  const char* suffix = "";
};

// Rows that satisfy two rules fix the order: code 23505 with "connection lost" must give
// error.duplicate, and "Connection timeout" must give the network text, not the time-out one.
TEST(LocalizedErrorMessageTest, AppliesTheRulesInOrder) {
  const auto db = [](const char* code, const char* message) {
    return std::make_exception_ptr(DatabaseError(code, message));
  };
  const auto auth = [](const char* status, const char* code) {
    return std::make_exception_ptr(AuthError(status, code, "auth failed"));
  };
  // A plain runtime_error carries no code, so its text alone decides. Words match anywhere and in
  // any case: "disconnection" counts as connection, "TIMEOUT" as timeout.
  const auto foreign = [](const char* text) {
    return std::make_exception_ptr(std::runtime_error(text));
  };
  const Case cases[] = {
      {"unique violation beats the word connection", db("23505", "connection lost"),
       "error.duplicate"},
      {"insufficient privilege", db("42501", ""), "error.permission"},
      {"connection failure code", db("08006", ""), "error.networkUnavailable"},
      {"network word in message", db("XX000", "Network unreachable"), "error.networkUnavailable"},
      {"other code in parentheses", db("PGRST116", "no rows"), "error.save", " (PGRST116)"},
      {"no code, no parentheses", db("", "odd"), "error.save"},
      {"invalid_credentials code", auth("422", "invalid_credentials"), "auth.invalidCredentials"},
      {"401", auth("401", ""), "error.sessionExpired"},
      {"403", auth("403", ""), "error.permission"},
      {"400 without code", auth("400", ""), "auth.invalidCredentials"},
      {"422 without that code", auth("422", "weak_password"), "error.authentication"},
      {"no status", auth("", ""), "error.authentication"},
      {"socket", std::make_exception_ptr(SocketError("refused")), "error.networkUnavailable"},
      {"time-out whatever its text", std::make_exception_ptr(TimeoutError("permission duplicate")),
       "error.timeout"},
      {"http status", std::make_exception_ptr(HttpStatusError(502, "bad gateway")), "error.server"},
      {"network words before time-out", foreign("Connection timeout"), "error.networkUnavailable"},
      {"inside a longer word", foreign("disconnection"), "error.networkUnavailable"},
      {"internet", foreign("no internet"), "error.networkUnavailable"},
      {"timeout", foreign("socket TIMEOUT"), "error.timeout"},
      {"unauthorized", foreign("Unauthorized"), "error.permission"},
      {"unique", foreign("not unique"), "error.duplicate"},
      {"other exception", foreign("boom"), "error.unexpected"},
      {"not an exception", std::make_exception_ptr(42), "error.unexpected"},
      {"no error", std::exception_ptr(), "error.unexpected"},
  };
  const AppStrings strings("de");
  for (const Case& c : cases) {
    // The expected text comes from the same German strings, so rewording a translation does not
    // break the table; only the suffix, such as " (PGRST116)", is literal.
    EXPECT_EQ(localizedErrorMessage(strings, c.error),
              strings.tr(c.key) + QString::fromUtf8(c.suffix))
        << c.name;
  }
}

TEST(LocalizedErrorMessageTest, AnswersInTheRequestedLanguage) {
  // Status 400 with an empty code leads to the wrong-credentials text. The literals below would
  // expose a language that is ignored.
  const auto error = std::make_exception_ptr(AuthError("400", "", "bad"));
  EXPECT_EQ(localizedErrorMessage(AppStrings("de"), error),
            QStringLiteral("E-Mail oder Passwort ist falsch"));
  EXPECT_EQ(localizedErrorMessage(AppStrings("en"), error),
            QStringLiteral("Email or password is incorrect"));
}

}  // namespace
}  // namespace tirva
