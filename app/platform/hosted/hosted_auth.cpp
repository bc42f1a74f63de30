/*
 * Holds one user session in memory, mirrors it to the secure store and renews its tokens over
 * HTTP. Sign-in, code exchange, refresh and factor verification end in adoptSession, which
 * replaces session_, sets the timer, writes the store and emits the event; sign-out and a refused
 * refresh end in forgetSession, which clears all that. The methods are coroutines, so session_ can
 * change during a co_await, and several of them copy what they need beforehand and check again
 * afterwards. The signOuts_ counter lets a late answer notice a sign-out that happened meanwhile.
 */
#include "app/platform/hosted/hosted_auth.h"

#include "app/platform/base/crypto.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QPointer>
#include <QUrl>

namespace tirva {

using namespace std::chrono_literals;

namespace {

// The two entries are independent: forgetSession removes the session and leaves the verifier, so a
// password reset begun before a sign-out can still be completed.
const QString kSessionKey = QStringLiteral("hosted_auth_session");
const QString kCodeVerifierKey = QStringLiteral("hosted_auth_code_verifier");
// The timer refreshes this long before expiry, so on-demand refreshes are rarely needed.
constexpr auto kRefreshAhead = 90s;
constexpr auto kRefreshRetry = 30s;

// Handles a successful answer that holds no session. runRefresh calls this after it has dealt with
// refusals, so such an answer throws but leaves the current session in place.
HostedSession sessionFrom(const Json& json, const QString& operation) {
  auto session = HostedSession::fromJson(json);
  if (!session)
    throw AuthError(QStringLiteral("500"), {},
                    operation + QStringLiteral(": answer without a session"));
  return *session;
}

// The status is text; one that is no number becomes 0 and is no refusal. 400 and 499 are refusals,
// 500 is not, so a session outlives a server failure.
bool isRefusal(const AuthError& error) {
  const int status = error.status().toInt();
  return status >= 400 && status < 500;
}

// The id is encoded so that it stays one path segment: a/b with the tail /verify becomes
// /auth/v1/factors/a%2Fb/verify.
QString factorPath(const QString& factorId, const QString& tail = {}) {
  return QStringLiteral("/auth/v1/factors/") +
         QString::fromLatin1(QUrl::toPercentEncoding(factorId)) + tail;
}

// An answer that is no object leaves the fields empty and ends in the check below. Factor id and
// secret are required; the QR code and the uri may stay empty.
TotpEnrollment enrollmentFrom(const Json& answer, const QString& friendlyName) {
  const Json totp = answer.is_object() ? answer.value("totp", Json::object()) : Json::object();
  TotpEnrollment enrollment;
  enrollment.factorId = answer.is_object() ? answer.value("id", QString()) : QString();
  enrollment.friendlyName =
      answer.is_object() ? answer.value("friendly_name", friendlyName) : friendlyName;
  enrollment.qrCode = totp.value("qr_code", QString());
  enrollment.secret = totp.value("secret", QString());
  enrollment.uri = totp.value("uri", QString());
  if (enrollment.factorId.isEmpty() || enrollment.secret.isEmpty()) {
    throw AuthError(QStringLiteral("500"), {},
                    QStringLiteral("Factor enrolment: incomplete answer"));
  }
  return enrollment;
}

}  // namespace

HostedAuth::HostedAuth(HostedTransport& transport, SecureStore& secureStore,
                       std::chrono::milliseconds requestLimit, bool autoRefreshToken,
                       QObject* parent)
    : QObject(parent),
      transport_(transport),
      secureStore_(secureStore),
      requestLimit_(requestLimit),
      autoRefreshToken_(autoRefreshToken),
      refreshTimer_(transport.clock().createTimer()) {
  // Nobody awaits the task started here, so autoRefresh has to deal with its own failures.
  connect(refreshTimer_.get(), &ClockTimer::timeout, this, [this] { autoRefresh(); });
}

HostedAuth::~HostedAuth() = default;

std::optional<HostedUser> HostedAuth::currentUser() const {
  if (!session_) return std::nullopt;
  return session_->user;
}

// Without a session, requests such as sign-in go out under the anonymous key.
QString HostedAuth::bearerToken() const {
  return session_ ? session_->accessToken : transport_.anonKey();
}

// The current level is what the token proves, the next level what the user's factors allow. With a
// verified TOTP factor and a password sign-in this gives aal1 and aal2, so a code is still due.
// The current level stays empty when the token has no readable claim.
AssuranceLevel HostedAuth::assuranceLevel() const {
  if (!session_) return {};
  AssuranceLevel level;
  if (auto claims = accessTokenClaims(session_->accessToken)) {
    if (const auto it = claims->find("aal"); it != claims->end() && it->is_string()) {
      level.currentLevel = it->get<QString>();
    }
  }
  const auto& factors = session_->user.factors;
  const bool hasVerified = std::any_of(factors.begin(), factors.end(), isVerifiedTotpFactor);
  level.nextLevel = hasVerified ? QStringLiteral("aal2") : QStringLiteral("aal1");
  return level;
}

QCoro::Task<> HostedAuth::initialize() {
  std::optional<QString> stored;
  try {
    stored = co_await secureStore_.read(kSessionKey);
  } catch (const std::exception& error) {
    logWarning(QStringLiteral("HostedAuth: stored session unreadable: ") +
               QString::fromUtf8(error.what()));
  }
  if (!stored) co_return;
  auto json = parseJson(stored->toUtf8());
  auto session = json ? HostedSession::fromJson(*json) : std::nullopt;
  if (!session) {
    logWarning(QStringLiteral("HostedAuth: dropping a malformed stored session"));
    // This also emits signedOut, so listeners get an event although no session was ever active.
    co_await forgetSession();
    co_return;
  }
  session_ = std::move(*session);
  const qint64 now = transport_.clock().now().toSecsSinceEpoch();
  if (session_->expiresAt && *session_->expiresAt - now < kRefreshAhead.count() / 1000) {
    try {
      co_await refreshSession(requestLimit_);
    } catch (const std::exception& error) {
      logWarning(QStringLiteral("HostedAuth: refresh of the stored session failed: ") +
                 QString::fromUtf8(error.what()));
    }
  }
  // A refused refresh has already emptied session_ and emitted signedOut. After any other failure
  // the session stays, and the schedule below tries again.
  if (!session_) co_return;
  scheduleRefreshForSession();
  emit authStateChanged(AuthChangeEvent::initialSession);
}

// The bearer token is read when the request is sent, so a caller that clears the session first
// cannot use this method with the old token.
QCoro::Task<Json> HostedAuth::call(HostedCall request, std::chrono::milliseconds limit,
                                   QString operation) {
  const HttpResponse response =
      co_await transport_.send(std::move(request), bearerToken(), limit, operation);
  if (!response.isSuccess()) throwAuthError(response);
  co_return responseJson(response, operation);
}

QString HostedAuth::requireAccessToken() const {
  if (!session_)
    throw AuthError(QStringLiteral("400"), QStringLiteral("session_missing"),
                    QStringLiteral("Auth session missing!"));
  return session_->accessToken;
}

// The caller notes the counter before its request. If it noted 3 and a sign-out made it 4, the
// answer is dropped. Testing session_ instead would miss a sign-out followed by a new sign-in.
void HostedAuth::requireNoSignOutSince(quint64 signOuts) const {
  if (signOuts == signOuts_) return;
  logWarning(QStringLiteral("HostedAuth: an answer after the sign-out is dropped"));
  throw AuthError(QStringLiteral("400"), QStringLiteral("session_missing"),
                  QStringLiteral("Signed out while the request ran"));
}

QCoro::Task<AuthResponse> HostedAuth::signInWithPassword(QString email, QString password,
                                                         std::chrono::milliseconds limit) {
  HostedCall request{"POST",
                     QStringLiteral("/auth/v1/token"),
                     {},
                     Json{{"email", email}, {"password", password}},
                     {}};
  request.query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("password"));
  const Json answer = co_await call(std::move(request), limit, QStringLiteral("Sign-in"));
  HostedSession session = sessionFrom(answer, QStringLiteral("Sign-in"));
  co_await adoptSession(session, AuthChangeEvent::signedIn);
  co_return AuthResponse{session, session.user};
}

// The verifier is stored before the request goes out, and just its hash is sent. The hash covers
// the encoded text, not the 32 raw bytes. There is one storage entry, so a newer sign-up or reset
// replaces the verifier of an earlier one.
QCoro::Task<std::pair<QString, QString>> HostedAuth::newCodeChallenge() {
  const QByteArray verifier = base64UrlEncode(secureRandomBytes(32));
  co_await secureStore_.write(kCodeVerifierKey, QString::fromLatin1(verifier));
  co_return std::pair{QString::fromLatin1(verifier),
                      QString::fromLatin1(base64UrlEncode(sha256(verifier)))};
}

QCoro::Task<AuthResponse> HostedAuth::signUp(QString email, QString password, Json metadata,
                                             std::chrono::milliseconds limit) {
  const auto [verifier, challengeText] = co_await newCodeChallenge();
  Json body{{"email", email},
            {"password", password},
            {"data", metadata.is_object() ? metadata : Json::object()},
            {"code_challenge", challengeText},
            {"code_challenge_method", "s256"}};
  HostedCall request{"POST", QStringLiteral("/auth/v1/signup"), {}, body, {}};
  const Json answer = co_await call(std::move(request), limit, QStringLiteral("Sign-up"));
  // The server answers with a session when the account is usable at once; only then does anything
  // change here.
  if (auto session = HostedSession::fromJson(answer)) {
    co_await adoptSession(*session, AuthChangeEvent::signedIn);
    co_return AuthResponse{*session, session->user};
  }
  // Confirmation pending: the answer is the new user alone.
  co_return AuthResponse{std::nullopt, HostedUser::fromJson(answer)};
}

// Leaves the current session alone; the code that results from the request is redeemed by
// exchangeCodeForSession.
QCoro::Task<> HostedAuth::resetPasswordForEmail(QString email, std::chrono::milliseconds limit) {
  const auto [verifier, challengeText] = co_await newCodeChallenge();
  Json body{{"email", email}, {"code_challenge", challengeText}, {"code_challenge_method", "s256"}};
  HostedCall request{"POST", QStringLiteral("/auth/v1/recover"), {}, body, {}};
  co_await call(std::move(request), limit, QStringLiteral("Password reset request"));
}

QCoro::Task<AuthResponse> HostedAuth::exchangeCodeForSession(QString authCode,
                                                             std::chrono::milliseconds limit) {
  const std::optional<QString> verifier = co_await secureStore_.read(kCodeVerifierKey);
  if (!verifier) {
    throw AuthError(QStringLiteral("400"), QStringLiteral("flow_state_not_found"),
                    QStringLiteral("No code verifier is stored for this sign-in flow"));
  }
  HostedCall request{"POST",
                     QStringLiteral("/auth/v1/token"),
                     {},
                     Json{{"auth_code", authCode}, {"code_verifier", *verifier}},
                     {}};
  request.query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("pkce"));
  const Json answer = co_await call(std::move(request), limit, QStringLiteral("Code exchange"));
  HostedSession session = sessionFrom(answer, QStringLiteral("Code exchange"));
  // Removed only after the answer has proved to hold a session, so a failed exchange can be tried
  // again with the same verifier.
  co_await secureStore_.remove(kCodeVerifierKey);
  co_await adoptSession(session, AuthChangeEvent::signedIn);
  co_return AuthResponse{session, session.user};
}

QCoro::Task<HostedSession> HostedAuth::refreshSession(std::chrono::milliseconds limit) {
  // While a refresh is running the session check is left to that run; otherwise a missing session
  // throws here, before a request is made.
  if (!refresh_.isRunning()) requireAccessToken();
  const QString refreshToken = session_ ? session_->refreshToken : QString();
  // A named lambda: a temporary one inside the co_await expression trips GCC 12.
  auto startRefresh = [this, refreshToken, limit] { return runRefresh(refreshToken, limit); };
  co_return co_await refresh_.run(startRefresh);
}

QCoro::Task<HostedSession> HostedAuth::runRefresh(QString refreshToken,
                                                  std::chrono::milliseconds limit) {
  HostedCall request{
      "POST", QStringLiteral("/auth/v1/token"), {}, Json{{"refresh_token", refreshToken}}, {}};
  request.query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
  // Both are taken before the first co_await: the object may be destroyed, or the user signed out,
  // while the request runs.
  QPointer<HostedAuth> self(this);
  const quint64 signOuts = signOuts_;
  Json answer;
  // C++ allows no co_await inside a catch block, so the failure is kept and handled after it.
  // Exceptions other than AuthError pass straight through and leave the session untouched.
  std::exception_ptr failure;
  bool refused = false;
  try {
    answer = co_await call(std::move(request), limit, QStringLiteral("Session refresh"));
  } catch (const AuthError& error) {
    failure = std::current_exception();
    refused = isRefusal(error);
  }
  // The token comparison protects a newer session: if the user signed in again meanwhile, the
  // refusal of the old token must not end it.
  if (failure) {
    // A refused refresh token cannot come back to life: the session is over.
    if (self && refused && session_ && session_->refreshToken == refreshToken) {
      logWarning(QStringLiteral("HostedAuth: refresh token refused, signing out"));
      co_await forgetSession();
    }
    std::rethrow_exception(failure);
  }
  HostedSession session = sessionFrom(answer, QStringLiteral("Session refresh"));
  // If the object is gone, the new session still goes to the awaiting caller but is neither
  // adopted nor stored.
  if (self) {
    requireNoSignOutSince(signOuts);
    co_await adoptSession(session, AuthChangeEvent::tokenRefreshed);
  }
  co_return session;
}

// Memory and timer are set before the write, so the new tokens are in use at once. A failed write
// is only logged: the session then lasts until the program ends.
QCoro::Task<> HostedAuth::adoptSession(HostedSession session, AuthChangeEvent event) {
  session_ = session;
  scheduleRefreshForSession();
  QPointer<HostedAuth> self(this);
  try {
    co_await secureStore_.write(kSessionKey, toJsonText(session.toJson()));
  } catch (const std::exception& error) {
    logWarning(QStringLiteral("HostedAuth: session kept in memory only: ") +
               QString::fromUtf8(error.what()));
  }
  // The object may have been destroyed during the write; emitting then would touch freed memory.
  if (self) emit authStateChanged(event);
}

// Session, counter and timer change before the first co_await, so requests that finish during the
// removal already see the sign-out.
QCoro::Task<> HostedAuth::forgetSession() {
  session_.reset();
  ++signOuts_;
  refreshTimer_->stop();
  QPointer<HostedAuth> self(this);
  try {
    co_await secureStore_.remove(kSessionKey);
  } catch (const std::exception& error) {
    logWarning(QStringLiteral("HostedAuth: stored session could not be removed: ") +
               QString::fromUtf8(error.what()));
  }
  if (self) emit authStateChanged(AuthChangeEvent::signedOut);
}

// The one place that starts the timer, so switching automatic refresh off takes effect here for
// schedules and retries alike. A negative delay becomes 0.
void HostedAuth::scheduleRefresh(std::chrono::milliseconds delay) {
  if (autoRefreshToken_) refreshTimer_->start(std::max(delay, std::chrono::milliseconds(0)), true);
}

void HostedAuth::scheduleRefreshForSession() {
  refreshTimer_->stop();
  if (!session_ || !session_->expiresAt) return;
  const qint64 nowMs = transport_.clock().now().toMSecsSinceEpoch();
  // Expiry is in seconds, the timer in milliseconds. A token with 3600 s left is refreshed after
  // 3510 s; one with 60 s left gives -30 s and is refreshed at once.
  scheduleRefresh(std::chrono::milliseconds(*session_->expiresAt * 1000 - nowMs) - kRefreshAhead);
}

QCoro::Task<> HostedAuth::autoRefresh() {
  QPointer<HostedAuth> self(this);
  try {
    co_await refreshSession(requestLimit_);
  } catch (const std::exception& error) {
    logWarning(QStringLiteral("HostedAuth: automatic refresh failed: ") +
               QString::fromUtf8(error.what()));
    // No retry once the session is gone, as after a refused token. Otherwise the next attempt
    // follows in 30 s, and a success replaces that schedule through adoptSession.
    if (self && session_) scheduleRefresh(kRefreshRetry);
  }
}

// The token is copied first because forgetSession clears it. The local sign-out precedes the
// request, so it holds even if the server cannot be reached.
QCoro::Task<> HostedAuth::signOut(std::chrono::milliseconds limit) {
  const QString accessToken = session_ ? session_->accessToken : QString();
  co_await forgetSession();
  if (accessToken.isEmpty()) co_return;
  HostedCall request{"POST", QStringLiteral("/auth/v1/logout"), {}, std::nullopt, {}};
  request.query.addQueryItem(QStringLiteral("scope"), QStringLiteral("local"));
  // Sent directly rather than through call, which would now use the anonymous key and throw for
  // the statuses accepted below.
  const HttpResponse response =
      co_await transport_.send(std::move(request), accessToken, limit, QStringLiteral("Sign-out"));
  // An already ended session is signed out as well.
  if (!response.isSuccess() && response.status != 401 && response.status != 403 &&
      response.status != 404) {
    throwAuthError(response);
  }
}

QCoro::Task<HostedUser> HostedAuth::getUser(std::chrono::milliseconds limit) {
  requireAccessToken();
  HostedCall request{"GET", QStringLiteral("/auth/v1/user"), {}, std::nullopt, {}};
  const Json answer = co_await call(std::move(request), limit, QStringLiteral("User lookup"));
  auto user = HostedUser::fromJson(answer);
  if (!user)
    throw AuthError(QStringLiteral("500"), {},
                    QStringLiteral("User lookup: answer without a user"));
  // The session may have ended or passed to another user during the request, hence the id check.
  // Only the copy in memory is updated, and no event is emitted.
  if (session_ && session_->user.id == user->id) session_->user = *user;
  co_return *user;
}

QCoro::Task<std::vector<HostedFactor>> HostedAuth::listFactors(std::chrono::milliseconds limit) {
  // The factors come from the user in a fresh session, so listing them also renews the tokens and
  // emits tokenRefreshed.
  const HostedSession session = co_await refreshSession(limit);
  co_return session.user.factors;
}

// First step of adding a factor: its id goes to challenge, and the challenge's id goes with the
// user's code to verify. The session is unchanged until verify succeeds.
QCoro::Task<TotpEnrollment> HostedAuth::enrollTotp(QString friendlyName,
                                                   std::chrono::milliseconds limit) {
  requireAccessToken();
  const Json body{{"factor_type", "totp"}, {"friendly_name", friendlyName}};
  HostedCall request{"POST", QStringLiteral("/auth/v1/factors"), {}, body, {}};
  const Json answer = co_await call(std::move(request), limit, QStringLiteral("Factor enrolment"));
  co_return enrollmentFrom(answer, friendlyName);
}

QCoro::Task<QString> HostedAuth::challenge(QString factorId, std::chrono::milliseconds limit) {
  requireAccessToken();
  HostedCall request{
      "POST", factorPath(factorId, QStringLiteral("/challenge")), {}, Json::object(), {}};
  const Json answer = co_await call(std::move(request), limit, QStringLiteral("Factor challenge"));
  const QString challengeId = answer.is_object() ? answer.value("id", QString()) : QString();
  if (challengeId.isEmpty())
    throw AuthError(QStringLiteral("500"), {},
                    QStringLiteral("Factor challenge: answer without an id"));
  co_return challengeId;
}

// The answer is a whole new session that replaces the current one. The sign-out check comes before
// it is adopted; otherwise a late answer would sign the user in again.
QCoro::Task<AuthResponse> HostedAuth::verify(QString factorId, QString challengeId, QString code,
                                             std::chrono::milliseconds limit) {
  requireAccessToken();
  const quint64 signOuts = signOuts_;
  const Json body{{"challenge_id", challengeId}, {"code", code}};
  HostedCall request{"POST", factorPath(factorId, QStringLiteral("/verify")), {}, body, {}};
  const Json answer =
      co_await call(std::move(request), limit, QStringLiteral("Factor verification"));
  requireNoSignOutSince(signOuts);
  HostedSession session = sessionFrom(answer, QStringLiteral("Factor verification"));
  co_await adoptSession(session, AuthChangeEvent::mfaVerified);
  co_return AuthResponse{session, session.user};
}

QCoro::Task<> HostedAuth::unenroll(QString factorId, std::chrono::milliseconds limit) {
  requireAccessToken();
  HostedCall request{"DELETE", factorPath(factorId), {}, std::nullopt, {}};
  co_await call(std::move(request), limit, QStringLiteral("Factor removal"));
  // Keeps assuranceLevel right without a refresh: once the last verified TOTP factor is gone, the
  // next level falls from aal2 to aal1.
  if (session_)
    std::erase_if(session_->user.factors, [&](const HostedFactor& f) { return f.id == factorId; });
}

}  // namespace tirva
