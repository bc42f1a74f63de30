#pragma once

#include "app/platform/base/async.h"
#include "app/platform/base/clock.h"
#include "app/platform/hosted/hosted_auth_records.h"
#include "app/platform/hosted/hosted_transport.h"
#include "app/platform/storage/secure_store.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

// The auth part of the hosted-backend client: password sign-in, sign-up and password reset in
// the PKCE flow, the session (kept in the secure store, refreshed automatically and on demand,
// one refresh at a time), the TOTP second factor and the assurance level.
// Failures throw AuthError for answers of the auth API, SocketError and TimeoutError otherwise.
class HostedAuth : public QObject {
  Q_OBJECT
public:
  HostedAuth(HostedTransport& transport, SecureStore& secureStore,
             std::chrono::milliseconds requestLimit, bool autoRefreshToken,
             QObject* parent = nullptr);
  ~HostedAuth() override;

  // Restores the session kept from an earlier run; an expired one is refreshed first.
  // Never throws: an unusable stored session is dropped.
  QCoro::Task<> initialize();

  const std::optional<HostedSession>& currentSession() const { return session_; }
  std::optional<HostedUser> currentUser() const;
  // The token for table, procedure and storage calls: the session's, else the public key.
  QString bearerToken() const;
  // Levels from the access token's "aal" claim and the user's verified factors.
  AssuranceLevel assuranceLevel() const;

  QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password,
                                               std::chrono::milliseconds limit);
  // The session is absent while the project requires e-mail confirmation.
  QCoro::Task<AuthResponse> signUp(QString email, QString password, Json metadata,
                                   std::chrono::milliseconds limit);
  QCoro::Task<> resetPasswordForEmail(QString email, std::chrono::milliseconds limit);
  // Completes a PKCE flow (a confirmed sign-up or a recovery link) with the stored verifier.
  QCoro::Task<AuthResponse> exchangeCodeForSession(QString authCode,
                                                   std::chrono::milliseconds limit);
  // Concurrent callers and the refresh timer share one refresh, so a rotating refresh token is
  // spent once. A refused refresh token ends the session; a network failure keeps it.
  QCoro::Task<HostedSession> refreshSession(std::chrono::milliseconds limit);
  // Forgets the session (store, listeners) first, then ends it on the backend (local scope).
  QCoro::Task<> signOut(std::chrono::milliseconds limit);
  QCoro::Task<HostedUser> getUser(std::chrono::milliseconds limit);

  // Refreshes the session, then answers every factor of the user.
  QCoro::Task<std::vector<HostedFactor>> listFactors(std::chrono::milliseconds limit);
  QCoro::Task<TotpEnrollment> enrollTotp(QString friendlyName, std::chrono::milliseconds limit);
  QCoro::Task<QString> challenge(QString factorId, std::chrono::milliseconds limit);
  // On success the aal2 session replaces the current one; an answer after a sign-out is dropped
  // (AuthError "session_missing"), as is a refresh's.
  QCoro::Task<AuthResponse> verify(QString factorId, QString challengeId, QString code,
                                   std::chrono::milliseconds limit);
  QCoro::Task<> unenroll(QString factorId, std::chrono::milliseconds limit);

signals:
  void authStateChanged(tirva::AuthChangeEvent event);

private:
  QCoro::Task<Json> call(HostedCall call, std::chrono::milliseconds limit, QString operation);
  QCoro::Task<HostedSession> runRefresh(QString refreshToken, std::chrono::milliseconds limit);
  QCoro::Task<> adoptSession(HostedSession session, AuthChangeEvent event);
  QCoro::Task<> forgetSession();
  QCoro::Task<> autoRefresh();
  QCoro::Task<std::pair<QString, QString>> newCodeChallenge();
  void scheduleRefresh(std::chrono::milliseconds delay);
  void scheduleRefreshForSession();
  QString requireAccessToken() const;
  // Throws AuthError "session_missing" when the session was forgotten since `signOuts` was
  // taken: an answer to a request of the ended session must not bring it back.
  void requireNoSignOutSince(quint64 signOuts) const;

  HostedTransport& transport_;
  SecureStore& secureStore_;
  std::chrono::milliseconds requestLimit_;
  bool autoRefreshToken_;
  std::optional<HostedSession> session_;
  // Counts the forgotten sessions.
  quint64 signOuts_ = 0;
  SingleFlight<HostedSession> refresh_;
  std::unique_ptr<ClockTimer> refreshTimer_;
};

}  // namespace tirva
