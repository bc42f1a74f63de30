/*
 * Puts the account operations over the hosted client and gives each request the client's time
 * limit. It holds only references, so copies work on the same session and stores. Session data is
 * read again from the client after a refresh, because a copy taken earlier still carries the old
 * token. Signing out and deleting the account share the steps that clear this device and end the
 * hosted session; they differ in order and in which failures reach the caller.
 */
#include "app/auth/auth_service.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

constexpr qint64 kTokenRefreshAheadSeconds = 60;
constexpr qint64 kAssuranceRefreshAheadMinutes = 5;

QString errorText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

}  // namespace

AuthService::AuthService(HostedClient& client, SecureStore& secureStore, LocalDataOwners& localData)
    : client_(client), secureStore_(secureStore), localData_(localData) {}

// Integer division of the result rounds toward zero, as the expiry rules want.
qint64 AuthService::millisecondsUntil(qint64 expiresAtSeconds) const {
  // Negative once the expiry has passed.
  return expiresAtSeconds * 1000 - client_.clock().now().toMSecsSinceEpoch();
}

std::optional<HostedSession> AuthService::currentSession() const {
  return client_.auth().currentSession();
}

std::optional<HostedUser> AuthService::currentUser() const {
  return client_.auth().currentUser();
}

QCoro::Task<std::optional<QString>> AuthService::getValidToken() {
  const auto session = currentSession();
  if (!session) co_return std::nullopt;
  // A session without an expiry time is used as it is, with no refresh.
  if (!session->expiresAt) co_return session->accessToken;
  // With 59,500 ms left this gives 59, which is under 60 and triggers a refresh; 60,000 ms gives
  // 60 and does not. Less than one second left gives 0, which counts as expired below.
  const qint64 remaining = millisecondsUntil(*session->expiresAt) / 1000;
  if (remaining >= kTokenRefreshAheadSeconds) co_return session->accessToken;
  logInfo(QStringLiteral("[AUTH] Token expires in %1s, refreshing...").arg(remaining));
  try {
    co_await client_.auth().refreshSession(client_.requestLimit());
    logInfo(QStringLiteral("[AUTH] Token refreshed successfully"));
    const auto refreshed = currentSession();
    co_return refreshed ? std::optional<QString>(refreshed->accessToken) : std::nullopt;
  } catch (const std::exception& error) {
    logWarning(QStringLiteral("[AUTH] Token refresh failed: ") + errorText(error));
  }
  // After a failed refresh, a token that had 40 seconds left is still handed out, while one at 0
  // or below is not.
  if (remaining <= 0) {
    logWarning(QStringLiteral("[AUTH] Token already expired and refresh failed, returning null"));
    co_return std::nullopt;
  }
  // Read again, since the session may have changed or ended during the await.
  const auto current = currentSession();
  co_return current ? std::optional<QString>(current->accessToken) : std::nullopt;
}

QCoro::Task<AuthResponse> AuthService::signIn(QString email, QString password) {
  co_return co_await client_.auth().signInWithPassword(email, password, client_.requestLimit());
}

QCoro::Task<AuthResponse> AuthService::signUp(Json metadata, QString email, QString password) {
  co_return co_await client_.auth().signUp(email, password, metadata, client_.requestLimit());
}

QCoro::Task<> AuthService::resetPassword(QString email) {
  co_await client_.auth().resetPasswordForEmail(email, client_.requestLimit());
}

QCoro::Task<std::vector<HostedFactor>> AuthService::listFactors() {
  co_return co_await client_.auth().listFactors(client_.requestLimit());
}

QCoro::Task<TotpEnrollment> AuthService::enrollTotp(QString friendlyName) {
  co_return co_await client_.auth().enrollTotp(friendlyName, client_.requestLimit());
}

QCoro::Task<AuthResponse> AuthService::challengeAndVerify(QString factorId, QString code) {
  // The verification needs the id of a challenge made for the same factor, so the two requests run
  // in this order.
  const QString challengeId = co_await client_.auth().challenge(factorId, client_.requestLimit());
  co_return co_await client_.auth().verify(factorId, challengeId, code, client_.requestLimit());
}

QCoro::Task<AuthResponse> AuthService::verifyEnrollment(QString factorId, QString code) {
  co_return co_await challengeAndVerify(factorId, code);
}

QCoro::Task<AuthResponse> AuthService::verifyMfa(QString factorId, QString code) {
  // The response is dropped because the refresh that follows renews the session; the result is
  // built from what the client holds afterwards. If the challenge or the verification throws, no
  // refresh is made.
  co_await challengeAndVerify(factorId, code);
  co_await client_.auth().refreshSession(client_.requestLimit());
  const auto session = currentSession();
  auto user = currentUser();
  if (!user && session) user = session->user;
  co_return AuthResponse{session, user};
}

QCoro::Task<> AuthService::unenrollFactor(QString factorId) {
  co_await client_.auth().unenroll(factorId, client_.requestLimit());
}

QCoro::Task<AssuranceLevel> AuthService::assuranceLevel() {
  const auto session = currentSession();
  if (session && session->expiresAt) {
    // Whole minutes: 299 seconds left gives 4 and refreshes, 300 gives 5 and does not. Unlike in
    // getValidToken, a failed refresh reaches the caller, and the start-up gate answers it with
    // the login page.
    const qint64 minutesLeft =
        (*session->expiresAt - client_.clock().now().toSecsSinceEpoch()) / 60;
    if (minutesLeft < kAssuranceRefreshAheadMinutes)
      co_await client_.auth().refreshSession(client_.requestLimit());
  }
  co_return client_.auth().assuranceLevel();
}

QCoro::Task<> AuthService::clearLocalData() {
  // Each on its own: a secret that could not be removed must not keep the others.
  static const QStringList keys{kUserPasswordKey, kUserApiKeyKey};
  bool cleared = true;
  for (const QString& key : keys) {
    try {
      co_await secureStore_.remove(key);
    } catch (const std::exception& error) {
      cleared = false;
      logWarning(QStringLiteral("Error clearing local data (") + key + QStringLiteral("): ") +
                 errorText(error));
    }
  }
  // clearAll() stands first so that it runs even when a secret could not be removed; with the
  // operands swapped, a failure above would skip it. The message appears only if both parts
  // succeeded.
  if (localData_.clearAll() && cleared) logInfo(QStringLiteral("Local data cleared."));
}

QCoro::Task<> AuthService::signOut() {
  // Clearing comes first because an AccountSecureStore needs the signed-in user's id to find the
  // API key entry, and its remove throws once there is no user.
  co_await clearLocalData();
  co_await endHostedSession();
}

QCoro::Task<> AuthService::endHostedSession() {
  try {
    co_await client_.auth().signOut(client_.requestLimit());
    logInfo(QStringLiteral("Supabase sign out successful."));
  } catch (const std::exception& error) {
    // Logged and not passed on, so a sign-out without a connection still completes for the caller.
    logWarning(QStringLiteral("Error during Supabase sign out: ") + errorText(error));
  }
}

QCoro::Task<> AuthService::deleteAccount() {
  if (!currentUser()) throw AuthError(QString(), QString(), QStringLiteral("No user logged in"));
  try {
    // The server goes first: if it fails, the exception leaves before anything local is cleared,
    // and the user is still signed in and can try again.
    co_await client_.rpc(QStringLiteral("delete_current_user"), Json::object(),
                         client_.requestLimit());
  } catch (const std::exception& error) {
    logWarning(QStringLiteral("Error during account deletion: ") + errorText(error));
    throw;
  }
  co_await clearLocalData();
  // The server ended the account's sessions with it; this forgets the stored one.
  co_await endHostedSession();
  logInfo(QStringLiteral("Account deletion successful."));
}

}  // namespace tirva
