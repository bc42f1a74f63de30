#include "app/connectors/rest/duria_client.h"
#include "app/integrations/duria_connect_steps.h"
#include "app/platform/storage/secure_store.h"

#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

// Parts of the login: what the secure store holds before Save & Connect, what the user typed,
// and what is then tried (an empty user name: nothing is tried).
struct LoginChoice {
  const char* name;
  QString storedUser;
  QString storedPassword;
  QString typedUser;
  QString typedPassword;
  QString triedUser;
  QString triedPassword;
};

class DuriaLoginChoiceTest : public testing::TestWithParam<LoginChoice> {};

// What is typed is stored first, so it completes a half-stored login and wins over the stored
// parts; a login still missing a part is not tried.
TEST_P(DuriaLoginChoiceTest, TypedPartsWinAndCompleteTheStoredOnes) {
  const LoginChoice& choice = GetParam();
  MemorySecureStore secrets;
  if (!choice.storedUser.isEmpty())
    runTask(secrets.write(DuriaClient::kUsernameKey, choice.storedUser));
  if (!choice.storedPassword.isEmpty())
    runTask(secrets.write(DuriaClient::kPasswordKey, choice.storedPassword));

  const std::optional<DuriaCredentials> tried =
      runTask(storeDuriaLogin(secrets, choice.typedUser, choice.typedPassword));

  if (choice.triedUser.isEmpty()) {
    EXPECT_FALSE(tried.has_value());
  } else {
    ASSERT_TRUE(tried.has_value());
    EXPECT_EQ(tried->username, choice.triedUser);
    EXPECT_EQ(tried->password, choice.triedPassword);
  }
  const QString expectedUser = choice.typedUser.isEmpty() ? choice.storedUser : choice.typedUser;
  const QString expectedPassword =
      choice.typedPassword.isEmpty() ? choice.storedPassword : choice.typedPassword;
  EXPECT_EQ(runTask(secrets.read(DuriaClient::kUsernameKey)).value_or(QString()), expectedUser);
  EXPECT_EQ(runTask(secrets.read(DuriaClient::kPasswordKey)).value_or(QString()), expectedPassword);
}

INSTANTIATE_TEST_SUITE_P(
    Logins, DuriaLoginChoiceTest,
    testing::Values(
        LoginChoice{"typedOnly", "", "", "weber", "neu-1", "weber", "neu-1"},
        LoginChoice{"storedOnly", "weber", "alt-1", "", "", "weber", "alt-1"},
        LoginChoice{"typedUserWithStoredPassword", "weber", "alt-1", "huber", "", "huber", "alt-1"},
        LoginChoice{"typedPasswordCompletesStoredUser", "weber", "", "", "neu-1", "weber", "neu-1"},
        LoginChoice{"userWithoutAnyPassword", "", "", "weber", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirva::test
