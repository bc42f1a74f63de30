/*
 * Gives a test a devstack program and drives it over blocking HTTP. The constructor turns the
 * options into program arguments, prefers a kept program that resets successfully and starts a new
 * one otherwise; the destructor hands the program over for later cases. Control calls, row removal
 * and plain GETs share one request helper, which runs a nested event loop until the reply or the
 * time bound, so other events and timers of the test are handled meanwhile too.
 */
#include "tests/support/hosted_devstack.h"

#include "tests/support/devstack_runs.h"

#include "devstack/hosted/totp.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace tirva::test {

namespace {

// A safety net against a stand-in that stopped answering, not a time the product defines: a
// reset copies a database, which took more than ten seconds on a machine running several
// sanitizer suites side by side.
constexpr int kControlBoundMs = 30000;

// One blocking request of `method` on `path` (with its query) below `base`.
// A `key` goes along as the project's API key and bearer token.
std::pair<int, QByteArray> sendBlocking(const QUrl& base, const QByteArray& method,
                                        const QString& path, const Json& body,
                                        const QString& key = {}) {
  QNetworkAccessManager network;
  QUrl target = base;
  // QUrl::setPath would percent-encode a question mark, so the query is split off first:
  // "/rest/v1/t?id=eq.7" has it at index 10, which gives the path "/rest/v1/t" and the query
  // "id=eq.7". Without one the index is -1 and left() keeps the whole path.
  const qsizetype question = path.indexOf(QLatin1Char('?'));
  target.setPath(path.left(question));
  if (question >= 0) target.setQuery(path.mid(question + 1));
  QNetworkRequest request(target);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  if (!key.isEmpty()) {
    request.setRawHeader("apikey", key.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
  }
  QNetworkReply* reply =
      network.sendCustomRequest(request, method, body.is_null() ? QByteArray() : toJsonBytes(body));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kControlBoundMs, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  // A refused connection, or no answer within the bound, leaves the attribute unset, so the status
  // is 0: get() passes that on, the other callers count it as a failure.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray answer = reply->readAll();
  reply->deleteLater();
  return {status, answer};
}

// Asks a kept program to start over as a fresh one would; a failure fails the test.
bool startsOver(const QUrl& base) {
  const auto [status, answer] =
      sendBlocking(base, "POST", QStringLiteral("/control/reset"), nullptr);
  if (status == 204) return true;
  ADD_FAILURE() << "devstack reset failed: " << status << " " << answer.toStdString();
  return false;
}

// Neither an empty nor an unparsable body raises an error here; both become null.
Json jsonOf(const QByteArray& answer) {
  return answer.isEmpty() ? Json(nullptr) : parseJson(answer).value_or(Json(nullptr));
}

}  // namespace

HostedDevstack::HostedDevstack() : HostedDevstack(Options{}) {}

HostedDevstack::HostedDevstack(const Options& options) {
  // The same list serves to look for a kept program and to start a new one, so an option that
  // changes how the program behaves has to appear in it.
  QStringList arguments{QStringLiteral("--cluster-file"),
                        options.clusterFile.isEmpty() ? QStringLiteral(TIRVA_DEVSTACK_CLUSTER_FILE)
                                                      : options.clusterFile,
                        QStringLiteral("--exit-on-stdin-close")};
  for (const QString& file : options.applySql) arguments << QStringLiteral("--apply") << file;
  if (options.emailConfirmationRequired)
    arguments << QStringLiteral("--email-confirmation-required");
  if (options.devRoutes) arguments << QStringLiteral("--dev-routes");
  run_ = takeKeptDevstack(arguments);
  // A failed reset has already failed the test; the program is dropped so that the case still gets
  // a fresh one.
  if (run_ && !startsOver(run_->url)) run_.reset();
  if (!run_) run_ = startDevstack(arguments);
  // Without a program the address and keys stay empty and isRunning() answers false.
  if (!run_) return;
  url_ = run_->url;
  anonKey_ = run_->anonKey;
  serviceRoleKey_ = run_->serviceRoleKey;
}

HostedDevstack::~HostedDevstack() {
  keepDevstack(std::move(run_));
}

HostedClientOptions HostedDevstack::clientOptions(bool autoRefreshToken) const {
  HostedClientOptions options;
  options.url = url_;
  options.anonKey = anonKey_;
  options.autoRefreshToken = autoRefreshToken;
  return options;
}

bool HostedDevstack::isRunning() const {
  return run_ && run_->isRunning();
}

// The address and keys are copies and stay readable afterwards, so a test can still aim a client
// at the closed port.
void HostedDevstack::stop() {
  if (run_) run_->stop();
}

// The failure recorded here does not end the test: the caller goes on with a null value.
Json HostedDevstack::control(const QByteArray& method, const QString& path, const Json& body) {
  const auto [status, answer] = sendBlocking(url_, method, QStringLiteral("/control") + path, body);
  if (status < 200 || status >= 300) {
    ADD_FAILURE() << "control call " << method.toStdString() << " " << path.toStdString()
                  << " failed: " << status << " " << answer.toStdString();
    return nullptr;
  }
  return jsonOf(answer);
}

void HostedDevstack::removeRows(const QString& table, const QString& column, const QString& value) {
  // The filter reads column=eq.value, as in "id=eq.42". The three-argument arg() fills its places
  // in one pass, so a "%1" inside a value is not replaced again.
  const auto [status, answer] =
      sendBlocking(url_, "DELETE", QStringLiteral("/rest/v1/%1?%2=eq.%3").arg(table, column, value),
                   nullptr, serviceRoleKey_);
  if (status < 200 || status >= 300)
    ADD_FAILURE() << "removing rows of " << table.toStdString() << " failed: " << status << " "
                  << answer.toStdString();
}

std::pair<int, Json> HostedDevstack::get(const QString& pathAndQuery) {
  const auto [status, answer] = sendBlocking(url_, "GET", pathAndQuery, nullptr);
  return {status, jsonOf(answer)};
}

QString HostedDevstack::createUser(const QString& email, const QString& password) {
  const Json answer =
      control("POST", QStringLiteral("/users"), Json{{"email", email}, {"password", password}});
  return answer.is_object() ? answer.value("id", QString()) : QString();
}

int HostedDevstack::countRequests(const QByteArray& method, const QString& path,
                                  const QString& queryKey, const QString& queryValue) {
  int count = 0;
  for (const Json& entry : control("GET", QStringLiteral("/requests"))) {
    if (entry.value("method", QString()) != QString::fromLatin1(method) ||
        entry.value("path", QString()) != path)
      continue;
    if (!queryKey.isEmpty() &&
        entry["query"].value(queryKey.toStdString(), QString()) != queryValue)
      continue;
    ++count;
  }
  return count;
}

void HostedDevstack::failRequests(const QByteArray& method, const QString& pathPrefix, int status,
                                  const Json& body, int times) {
  control("POST", QStringLiteral("/faults"),
          Json{{"method", QString::fromLatin1(method)},
               {"path", pathPrefix},
               {"status", status},
               {"body", body},
               {"times", times}});
}

// Uses the system time, not a test's Clock, so moving a manual clock does not change the code.
QString currentTotpCode(const QString& base32Secret) {
  return devstack::totpCode(devstack::base32Decode(base32Secret),
                            QDateTime::currentSecsSinceEpoch());
}

}  // namespace tirva::test
