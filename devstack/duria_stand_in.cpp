/*
 * Sets up a DuriaService with fixed topics, two practitioners and the refusals asked for, and
 * hides it behind a small class. The constructor does all the configuring; afterwards the service
 * works on its own and callers need just its base URL.
 */
#include "devstack/duria_stand_in.h"

#include "devstack/practice/duria_service.h"

#include <cstdio>

namespace tirva::devstack {

DuriaStandIn::DuriaStandIn(Clock& clock, const QString& username, const QString& password,
                           const QStringList& refusedOnce)
    : service_(std::make_unique<DuriaService>(clock, username, password)) {
  // Registers one refusal for each entry of the list.
  for (const QString& topic : refusedOnce) service_->refuseOnce(topic);
  // The topics the local run's mapping names, and two practitioners to choose from.
  service_->setTopics(Json{{{"id", "ANAMNESE"}, {"name", "Anamnese"}},
                           {{"id", "BEFUND"}, {"name", "Befund"}},
                           {{"id", "DIAGNOSE"}, {"name", "Diagnose"}},
                           {{"id", "PROCEDERE"}, {"name", "Procedere"}},
                           {{"id", "THERAPIE"}, {"name", "Therapie"}},
                           {{"id", "ICD"}, {"name", "ICD-Codes"}}});
  // An object holding the list, unlike the topics above, which are a bare array; the nesting of
  // the braces makes the difference.
  service_->setPractitioners(Json{
      {"practitioners",
       {{{"practitioner_id", "11"}, {"first_name", "Anna"}, {"last_name", "Weber"}},
        {{"practitioner_id", "12"}, {"first_name", "Jonas"}, {"last_name", "Keller"}}}}});
  service_->onCasefileTaken([](const QString& topic, qsizetype bytes) {
    // The cast matches %lld, because the width of qsizetype depends on the platform.
    std::fprintf(stderr, "devstack: Duria casefile taken: topic %s, %lld bytes\n",
                 topic.toUtf8().constData(), static_cast<long long>(bytes));
  });
}

// Defined here, where DuriaService is a complete type, as the unique_ptr in the header needs to
// delete it.
DuriaStandIn::~DuriaStandIn() = default;

QString DuriaStandIn::baseUrl() const {
  return service_->baseUrl().toString();
}

}  // namespace tirva::devstack
