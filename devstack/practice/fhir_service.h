#pragma once

#include "devstack/practice/scripted_http_service.h"

namespace tirva::devstack {

// The FHIR practice system's API below "/fhir": the patient search by context identifier and
// transaction bundles posted to the base. Both want the configured API key (403 otherwise).
class FhirService {
public:
  // With `tls` the API is served over https (a self-signed certificate: makeSelfSignedTls).
  FhirService(Clock& clock, QString apiKey, std::optional<QSslConfiguration> tls = std::nullopt);

  ScriptedHttpService& http() { return http_; }
  // "http://127.0.0.1:<port>/fhir", or https
  QString baseAddress() const;
  const std::vector<RecordedRequest>& requests() const { return http_.requests(); }
  int countRequests(const QString& path) const { return http_.countRequests(path); }
  void scriptAnswer(const QString& path, ScriptedAnswer answer) {
    http_.scriptAnswer(path, std::move(answer));
  }

  // The Patient the search answers for an identifier value ("<system>|<kontextId>").
  void addPatient(const QString& identifier, Json patient) {
    patients_.insert(identifier, std::move(patient));
  }
  // The bundles accepted so far.
  const std::vector<Json>& bundles() const { return bundles_; }

private:
  ScriptedAnswer answer(const RecordedRequest& request);

  QString apiKey_;
  QMap<QString, Json> patients_;
  std::vector<Json> bundles_;
  ScriptedHttpService http_;  // last: its routes answer through the members above
};

}  // namespace tirva::devstack
