#pragma once

#include "app/auth/local_data.h"
#include "app/platform/hosted/hosted_auth_records.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/platform/storage/secure_store.h"

#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

// The application's gateway to the signed-in user's session on the hosted backend. It keeps no
// state of its own: every instance over the same client sees the same session. Operations
// other than getValidToken, signOut and clearLocalData throw the client's errors unchanged.
class AuthService {
public:
  // Secure-store keys owned here: the password hash and the backend API key.
  static inline const QString kUserPasswordKey = QStringLiteral("user_password");
  static inline const QString kUserApiKeyKey = QStringLiteral("user_api_key");

  AuthService(HostedClient& client, SecureStore& secureStore, LocalDataOwners& localData);

  std::optional<HostedSession> currentSession() const;
  std::optional<HostedUser> currentUser() const;

  // The access token, refreshed first when less than 60 s remain; none without a session or
  // when a refresh failed after expiry. Never throws.
  QCoro::Task<std::optional<QString>> getValidToken();
  QCoro::Task<AuthResponse> signIn(QString email, QString password);
  QCoro::Task<AuthResponse> signUp(Json metadata, QString email, QString password);
  QCoro::Task<> resetPassword(QString email);
  QCoro::Task<std::vector<HostedFactor>> listFactors();
  QCoro::Task<TotpEnrollment> enrollTotp(QString friendlyName);
  QCoro::Task<AuthResponse> verifyEnrollment(QString factorId, QString code);
  QCoro::Task<AuthResponse> verifyMfa(QString factorId, QString code);
  QCoro::Task<> unenrollFactor(QString factorId);
  // Refreshes first when the session expires within 5 minutes; a failed refresh throws.
  QCoro::Task<AssuranceLevel> assuranceLevel();
  // Clears local data, then ends the session (this device only). Never throws.
  QCoro::Task<> signOut();
  // Deletes the password hash and API key and empties the local data owners. Never throws.
  QCoro::Task<> clearLocalData();
  // Deletes the signed-in user's account and rows on the hosted backend ("delete_current_user"),
  // then clears local data and ends the session. Throws AuthError "No user logged in" without
  // a user, and the procedure's error unchanged, in which case nothing local is touched.
  QCoro::Task<> deleteAccount();

private:
  qint64 millisecondsUntil(qint64 expiresAtSeconds) const;
  QCoro::Task<AuthResponse> challengeAndVerify(QString factorId, QString code);
  // Forgets the stored session and ends it on the backend; a failure is logged.
  QCoro::Task<> endHostedSession();

  HostedClient& client_;
  SecureStore& secureStore_;
  LocalDataOwners& localData_;
};

}  // namespace tirva
