#pragma once

#include "app/config/duria_configuration.h"
#include "app/connectors/rest/duria_response.h"
#include "app/platform/base/async.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/json.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;
class SecureStore;

// Where and how the client talks to the service.
struct DuriaClientSettings {
  QString baseUrl;
  QString applicationId;  // sent as X-applicationId; the service wants it in upper case
  QString praxis = QStringLiteral("PRAX1");
  bool allowInsecureTransport = false;
  DuriaTextEncoding textEncoding = DuriaTextEncoding::utf8AsLatin1;

  static DuriaClientSettings of(const DuriaConfiguration& configuration);
  // The saved API integration's Duria section; none without one or without a base address.
  static QCoro::Task<std::optional<DuriaClientSettings>> saved(PreferencesStore& preferences);
};

// The practice's own login to the service, from the secure store.
struct DuriaCredentials {
  QString username;
  QString password;

  // None (and a log line naming what is missing) unless both are stored.
  static QCoro::Task<std::optional<DuriaCredentials>> stored(SecureStore& secrets);
};

// The tokens of a login or refresh answer.
struct DuriaTokens {
  QString access;
  std::optional<QString> refresh;
};

// The one client of the practice system's REST service. Exchanges the stored login for bearer
// tokens, keeps them in the secure store, refreshes or logs in again without asking the user,
// and refuses to send a token over an untrusted transport. Requests of one instance may run in
// parallel: they share one re-authentication. Lives on the UI thread's event loop; the caller
// keeps it alive until its requests end.
class DuriaClient {
public:
  static constexpr std::chrono::seconds kTimeout{15};  // until the response head arrives
  static constexpr std::chrono::seconds kBodyLimit{60};
  static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
  static constexpr std::chrono::hours kTokenMaxAge{2};

  static inline const QString kUsernameKey = QStringLiteral("duria_username");
  static inline const QString kPasswordKey = QStringLiteral("duria_password");
  static inline const QString kAccessTokenKey = QStringLiteral("duria_access_token");
  static inline const QString kRefreshTokenKey = QStringLiteral("duria_refresh_token");

  DuriaClient(DuriaClientSettings settings, SecureStore& secrets, Clock& clock);

  const DuriaClientSettings& settings() const { return settings_; }

  // Sends `method` ("GET" or "POST") to `endpoint` (relative, e.g. "write-casefile") with the
  // bearer token and answers the response whatever its status; one resend after a 401 that a
  // re-authentication cured. Throws DuriaException for transport failures and a missing token.
  QCoro::Task<DuriaResponse> request(QByteArray method, QString endpoint,
                                     std::optional<Json> jsonBody = std::nullopt,
                                     QMap<QString, QString> queryParameters = {});

  // Logs in with Basic credentials and stores them with the tokens it receives.
  QCoro::Task<> login(QString username, QString password);
  QCoro::Task<> refreshToken();
  // Refresh, else the stored login; single-flight, never throws.
  QCoro::Task<bool> reauthenticate();
  QCoro::Task<> ensureFreshToken();

private:
  QList<HttpHeader> extraHeaders() const;
  QCoro::Task<DuriaResponse> sendOnce(QByteArray method, QUrl uri, QString endpoint,
                                      std::optional<Json> jsonBody);
  QCoro::Task<DuriaResponse> execute(QList<HttpHeader> headers, QByteArray method,
                                     QString operation, QUrl uri, QByteArray body);
  QCoro::Task<bool> runReauthentication();
  QCoro::Task<std::optional<QString>> readToken(QString key);
  // The tokens of an answer; throws `missingToken` without an access token.
  static DuriaTokens tokensOf(const DuriaResponse& response, const QString& missingToken);
  QCoro::Task<> storeTokens(DuriaTokens tokens);

  DuriaClientSettings settings_;
  SecureStore& secrets_;
  Clock& clock_;
  std::optional<QDateTime> tokenObtainedAt_;
  SingleFlight<bool> reauthentication_;
};

}  // namespace tirva
