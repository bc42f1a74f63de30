#pragma once

#include "devstack/practice/scripted_http_service.h"

#include <QSet>

#include <functional>

namespace tirva::devstack {

// The casefile practice system's REST interface: Basic login for bearer tokens, refresh,
// casefile writes, the medical record, practitioners, topics and the patient search.
class DuriaService {
public:
  DuriaService(Clock& clock, QString username, QString password);

  ScriptedHttpService& http() { return http_; }
  QUrl baseUrl() const { return http_.baseUrl(); }
  const std::vector<RecordedRequest>& requests() const { return http_.requests(); }
  int countRequests(const QString& path) const { return http_.countRequests(path); }
  void scriptAnswer(const QString& path, ScriptedAnswer answer) {
    http_.scriptAnswer(path, std::move(answer));
  }

  // Every access token issued so far is refused from now on (401).
  void expireAccessTokens() { accessTokens_.clear(); }
  // Refresh tokens issued so far are refused too.
  void expireRefreshTokens() { refreshTokens_.clear(); }
  // What "get-medical-record/<id>" answers for `id` (404 otherwise).
  void addMedicalRecord(const QString& id, Json record) { records_.insert(id, std::move(record)); }
  void setPractitioners(Json answer) { practitioners_ = std::move(answer); }
  void setTopics(Json answer) { topics_ = std::move(answer); }
  void setPatients(Json answer) { patients_ = std::move(answer); }
  // The next casefile of `topic` is refused with a 500 error page, later ones are taken.
  void refuseOnce(const QString& topic) { refusedOnce_.insert(topic); }
  // Told the topic and body size of every casefile taken (the local run prints them).
  void onCasefileTaken(std::function<void(const QString& topic, qsizetype bytes)> listener) {
    casefileTaken_ = std::move(listener);
  }

private:
  ScriptedAnswer answer(const RecordedRequest& request);
  ScriptedAnswer issueTokens();
  bool authorized(const RecordedRequest& request) const;

  QString username_;
  QString password_;
  int issued_ = 0;
  QSet<QString> accessTokens_;
  QSet<QString> refreshTokens_;
  QMap<QString, Json> records_;
  Json practitioners_ = Json::array();
  Json topics_ = Json::array();
  Json patients_ = Json::array();
  QSet<QString> refusedOnce_;
  std::function<void(const QString&, qsizetype)> casefileTaken_;
  ScriptedHttpService http_;  // last: its routes answer through the members above
};

}  // namespace tirva::devstack
