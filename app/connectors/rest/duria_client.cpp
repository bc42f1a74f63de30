/*
 * Sends authenticated calls to a REST service and keeps the bearer token they need usable. A
 * request first checks the token's age, then builds and checks the address, sends, and on a 401
 * re-authenticates and sends once more. Re-authentication tries the refresh token first and the
 * stored username and password second; both ways end in storeTokens, which updates the secure
 * store and the time the age check relies on. Login and refresh go straight to execute rather than
 * through request, since request would itself start a re-authentication. All traffic passes
 * through execute, which logs it and turns transport errors into DuriaException.
 */
#include "app/connectors/rest/duria_client.h"

#include "app/config/api_integration_configuration.h"
#include "app/connectors/rest/duria_address.h"
#include "app/connectors/rest/duria_failures.h"
#include "app/connectors/rest/duria_text_encoding.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/secure_store.h"

#include <QNetworkAccessManager>
#include <QUrlQuery>

namespace tirva {

namespace {

// Gives none for a missing value and for an empty one, so callers test only once. With `trim`, "
// abc " becomes "abc" and "  " becomes none; without it both come back unchanged, which matters
// for a password whose spaces count.
std::optional<QString> nonEmpty(const std::optional<QString>& value, bool trim) {
  if (!value) return std::nullopt;
  QString text = trim ? value->trimmed() : *value;
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// The first present key decides; its value must be a non-empty text after trimming.
std::optional<QString> firstToken(const Json& object, std::initializer_list<const char*> keys) {
  // Later keys are not tried once one is present: {"access_token": null, "token": "abc"} gives
  // none, not "abc".
  for (const char* key : keys) {
    if (!object.contains(key)) continue;
    const Json& value = object.at(key);
    QString text;
    if (value.is_string()) {
      text = value.get<QString>();
    } else if (!value.is_null()) {
      // A value that is no string is taken as its JSON text, so the number 42 becomes "42". Null
      // leaves the text empty and so ends as none.
      text = QString::fromStdString(value.dump());
    }
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

HttpHeader header(const char* name, const QByteArray& value) {
  return {QByteArray(name), value};
}

QByteArray refreshBody(const QString& refreshToken) {
  Json body = Json::object();
  body["refresh_token"] = refreshToken;
  return toJsonBytes(body);
}

// Must be given the same encoding as duriaBodyBytes, because the charset named here tells the
// service how to read those bytes. An encoding with an empty charset name sends plain
// "application/json".
QByteArray contentTypeFor(DuriaTextEncoding encoding) {
  const QString charset = duriaCharset(encoding);
  return charset.isEmpty() ? QByteArray("application/json")
                           : "application/json; charset=" + charset.toLatin1();
}

}  // namespace

DuriaClientSettings DuriaClientSettings::of(const DuriaConfiguration& configuration) {
  // The values are matched to the struct's fields by position. The first three are all QString, so
  // reordering the fields without this list would still compile and send them in the wrong places.
  return {configuration.baseUrl, configuration.applicationId, configuration.praxis,
          configuration.allowInsecureTransport,
          duriaTextEncodingFromJsonValue(configuration.textEncoding)};
}

QCoro::Task<std::optional<DuriaClientSettings>> DuriaClientSettings::saved(
    PreferencesStore& preferences) {
  const std::optional<ApiIntegrationConfiguration> configuration =
      co_await ApiIntegrationConfiguration::load(preferences);
  // The order of the tests matters: each one guards the dereference in the next. The base address
  // is trimmed only for this test and is handed on as saved.
  if (!configuration || !configuration->duria || configuration->duria->baseUrl.trimmed().isEmpty())
    co_return std::nullopt;
  co_return of(*configuration->duria);
}

QCoro::Task<std::optional<DuriaCredentials>> DuriaCredentials::stored(SecureStore& secrets) {
  const std::optional<QString> username =
      nonEmpty(co_await secrets.read(DuriaClient::kUsernameKey), true);
  // The password is not trimmed, so one made of spaces still counts as stored, while such a
  // username does not.
  const std::optional<QString> password =
      nonEmpty(co_await secrets.read(DuriaClient::kPasswordKey), false);
  if (username && password) co_return DuriaCredentials{*username, *password};
  // Reached only when at least one of the two is missing, so a present username means the password
  // is the gap, and neither present means both are. Only the name of the gap is logged, not a
  // value.
  const QString missing = username   ? QStringLiteral("password")
                          : password ? QStringLiteral("username")
                                     : QStringLiteral("credentials");
  logWarning(QStringLiteral("DuriaCredentials: secure storage had no usable ") + missing +
             QStringLiteral(" - the practice's login must be saved in the Duria settings."));
  co_return std::nullopt;
}

// The store and the clock are kept as references and must outlive the client. No token time is set
// here, so the first request treats a token found in the store as stale.
DuriaClient::DuriaClient(DuriaClientSettings settings, SecureStore& secrets, Clock& clock)
    : settings_(std::move(settings)), secrets_(secrets), clock_(clock) {}

// Shared by login, refresh and ordinary requests. A blank setting leaves its header out instead of
// sending it empty.
QList<HttpHeader> DuriaClient::extraHeaders() const {
  QList<HttpHeader> headers;
  const QString applicationId = settings_.applicationId.trimmed();
  const QString praxis = settings_.praxis.trimmed();
  if (!applicationId.isEmpty()) headers.append(header("X-applicationId", applicationId.toUtf8()));
  if (!praxis.isEmpty()) headers.append(header("X-praxis", praxis.toUtf8()));
  return headers;
}

QCoro::Task<std::optional<QString>> DuriaClient::readToken(QString key) {
  co_return nonEmpty(co_await secrets_.read(key), true);
}

// The parameters are taken by value because the coroutine may suspend and resume after the
// caller's own objects are gone. They also have to survive the first send, as the resend uses them
// again.
QCoro::Task<DuriaResponse> DuriaClient::request(QByteArray method, QString endpoint,
                                                std::optional<Json> jsonBody,
                                                QMap<QString, QString> queryParameters) {
  co_await ensureFreshToken();
  QUrl uri = duriaEndpointUri(settings_.baseUrl, endpoint);
  if (!queryParameters.isEmpty()) {
    QUrlQuery query;
    // Keys and values are encoded here because QUrlQuery leaves a "+" as it is, and many servers
    // read that as a space. "a+b" goes out as "a%2Bb". Callers therefore pass raw text.
    for (auto it = queryParameters.cbegin(); it != queryParameters.cend(); ++it)
      query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(it.key())),
                         QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
    uri.setQuery(query);
  }
  // Has to come before sendOnce, which attaches the bearer token. The login or refresh that
  // ensureFreshToken may already have started does its own check.
  checkDuriaTransport(uri, settings_.allowInsecureTransport);
  DuriaResponse response = co_await sendOnce(method, uri, endpoint, jsonBody);
  // Re-authentication runs only for a 401, and the second answer is returned even if it is a 401
  // again, so a call is sent twice at most.
  if (response.status == 401 && co_await reauthenticate())
    response = co_await sendOnce(method, uri, endpoint, jsonBody);
  co_return response;
}

QCoro::Task<DuriaResponse> DuriaClient::sendOnce(QByteArray method, QUrl uri, QString endpoint,
                                                 std::optional<Json> jsonBody) {
  // Read just before sending, so a resend after a re-authentication uses the new token.
  const std::optional<QString> token = co_await readToken(kAccessTokenKey);
  if (!token) throw DuriaException(QStringLiteral("Not authenticated with Duria."));
  QList<HttpHeader> headers{header("Authorization", "Bearer " + token->toUtf8())};
  if (jsonBody) headers.append(header("Content-Type", contentTypeFor(settings_.textEncoding)));
  headers.append(header("Accept", "application/json"));
  headers.append(extraHeaders());
  // Without a JSON body the call carries empty bytes and no Content-Type header.
  const QByteArray body =
      jsonBody ? duriaBodyBytes(settings_.textEncoding, *jsonBody) : QByteArray();
  co_return co_await execute(headers, method, duriaOperationLabel(endpoint), uri, body);
}

QCoro::Task<DuriaResponse> DuriaClient::execute(QList<HttpHeader> headers, QByteArray method,
                                                QString operation, QUrl uri, QByteArray body) {
  // Sends one call and logs its start and its end with the elapsed time. An HTTP error status is
  // still a normal return here; only a failure to get a response throws, and callers judge the
  // status themselves.
  const QDateTime started = clock_.now();
  const QString endpoint = duriaEndpointText(uri);
  const QString call = QStringLiteral("operation=") + operation + QStringLiteral(" method=") +
                       QString::fromLatin1(method) + QStringLiteral(" endpoint=") + endpoint;
  logInfo(QStringLiteral("DuriaClient: request-start ") + call +
          QStringLiteral(" timeoutMs=%1").arg(std::chrono::milliseconds(kTimeout).count()));
  const auto elapsed = [&] { return started.msecsTo(clock_.now()); };
  // A client of its own per call, so no connection outlives it.
  QNetworkAccessManager network;
  HttpRequest request{method, uri, std::move(headers), std::move(body)};
  const HttpLimits limits{kTimeout, kBodyLimit, kMaxBodyBytes};
  const QString label = QStringLiteral("Duria ") + operation;
  HttpResponse response;
  std::exception_ptr failure;
  // Named arguments and no co_return inside the try: GCC mishandles temporaries there.
  try {
    response = co_await sendHttpRequest(network, clock_, limits, std::move(request), label);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    logInfo(QStringLiteral("DuriaClient: request-complete ") + call +
            QStringLiteral(" status=%1 elapsedMs=%2").arg(response.status).arg(elapsed()));
    co_return DuriaResponse::from(response);
  }
  const std::optional<DuriaTransportFailure> described =
      describeDuriaTransportFailure(failure, operation, endpoint, kTimeout);
  // An error that is neither a timeout nor a transport error keeps its own type for the caller and
  // gets no request-failed line.
  if (!described) std::rethrow_exception(failure);
  logWarning(QStringLiteral("DuriaClient: request-failed ") + call + QStringLiteral(" kind=") +
             described->kind + QStringLiteral(" elapsedMs=%1").arg(elapsed()));
  throw DuriaException(described->message, operation, endpoint);
}

DuriaTokens DuriaClient::tokensOf(const DuriaResponse& response, const QString& missingToken) {
  const std::optional<Json> json = parseJson(response.body.toUtf8());
  // firstToken looks members up by key, so a list or a bare string is turned away first.
  if (!json || !json->is_object())
    throw DuriaException(QStringLiteral("Duria response was not a JSON object."));
  const std::optional<QString> access = firstToken(*json, {"access_token", "accessToken", "token"});
  if (!access) throw DuriaException(missingToken);
  return {*access, firstToken(*json, {"refresh_token", "refreshToken"})};
}

QCoro::Task<> DuriaClient::storeTokens(DuriaTokens tokens) {
  co_await secrets_.write(kAccessTokenKey, tokens.access);
  // An old refresh token stays when the answer brings none.
  if (tokens.refresh) co_await secrets_.write(kRefreshTokenKey, *tokens.refresh);
  // Set last, so a failed write leaves the old time in place and the token is not taken for a new
  // one.
  tokenObtainedAt_ = clock_.now();
}

QCoro::Task<> DuriaClient::login(QString username, QString password) {
  // Built here from the base address and sent through execute, because request needs the token
  // this call is meant to obtain.
  const QUrl uri = duriaEndpointUri(settings_.baseUrl, QStringLiteral("login"));
  checkDuriaTransport(uri, settings_.allowInsecureTransport);
  QList<HttpHeader> headers{
      header("Authorization",
             "Basic " + (username + QLatin1Char(':') + password).toUtf8().toBase64()),
      header("Accept", "application/json"), header("Content-Type", "text/plain; charset=utf-8")};
  headers.append(extraHeaders());
  const DuriaResponse response = co_await execute(headers, QByteArrayLiteral("POST"),
                                                  QStringLiteral("login"), uri, QByteArray());
  if (!response.isSuccess()) throw duriaHttpError(QStringLiteral("Duria login failed"), response);
  // The tokens are read before anything is written, so a refused login or an answer without an
  // access token leaves the stored login untouched.
  DuriaTokens tokens = tokensOf(response, QStringLiteral("Duria login returned no access token."));
  co_await secrets_.write(kUsernameKey, username.trimmed());
  co_await secrets_.write(kPasswordKey, password);
  co_await storeTokens(std::move(tokens));
}

// Sends the refresh token in the body and no Authorization header. Each failure is thrown;
// runReauthentication catches it and turns to the stored login.
QCoro::Task<> DuriaClient::refreshToken() {
  const std::optional<QString> refresh = co_await readToken(kRefreshTokenKey);
  if (!refresh) throw DuriaException(QStringLiteral("Duria refresh token unavailable."));
  const QUrl uri = duriaEndpointUri(settings_.baseUrl, QStringLiteral("refresh"));
  checkDuriaTransport(uri, settings_.allowInsecureTransport);
  QList<HttpHeader> headers{header("Content-Type", "application/json; charset=utf-8")};
  headers.append(extraHeaders());
  const DuriaResponse response = co_await execute(
      headers, QByteArrayLiteral("POST"), QStringLiteral("refresh"), uri, refreshBody(*refresh));
  if (!response.isSuccess())
    throw duriaHttpError(QStringLiteral("Duria token refresh failed"), response);
  co_await storeTokens(
      tokensOf(response, QStringLiteral("Duria refresh returned no access token.")));
}

QCoro::Task<bool> DuriaClient::reauthenticate() {
  // Parallel requests that meet a 401 share the running attempt, so they do not each spend the
  // refresh token or log in separately.
  co_return co_await reauthentication_.run([this] { return runReauthentication(); });
}

QCoro::Task<bool> DuriaClient::runReauthentication() {
  if (co_await readToken(kRefreshTokenKey)) {
    try {
      co_await refreshToken();
      co_return true;
    } catch (const std::exception& error) {
      logWarning(QStringLiteral("DuriaClient: refresh failed, trying stored login: ") +
                 QString::fromUtf8(error.what()));
    }
  }
  // Stands after the refresh's catch block rather than in it, because C++ forbids co_await inside
  // a handler. It is reached when there is no refresh token or the refresh failed.
  try {
    const std::optional<DuriaCredentials> credentials = co_await DuriaCredentials::stored(secrets_);
    if (!credentials) co_return false;
    co_await login(credentials->username, credentials->password);
    co_return true;
  } catch (const std::exception& error) {
    logWarning(QStringLiteral("DuriaClient: non-interactive login failed: ") +
               QString::fromUtf8(error.what()));
    co_return false;
  }
}

QCoro::Task<> DuriaClient::ensureFreshToken() {
  // The limit itself counts as stale: with two hours, a token obtained at 10:00:00 is fresh at
  // 11:59:59 and stale at 12:00:00.
  const bool stale = !tokenObtainedAt_ || tokenObtainedAt_->msecsTo(clock_.now()) >=
                                              std::chrono::milliseconds(kTokenMaxAge).count();
  const std::optional<QString> access = co_await readToken(kAccessTokenKey);
  if (access && !stale) co_return;
  // A stale token without a refresh token is sent as it is; a 401 then logs in again.
  if (!access || co_await readToken(kRefreshTokenKey)) co_await reauthenticate();
}

}  // namespace tirva
