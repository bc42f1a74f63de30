#include "devstack/duria_stand_in.h"

#include "devstack/practice/duria_service.h"

#include <cstdio>

namespace tirva::devstack {

DuriaStandIn::DuriaStandIn(Clock& clock, const QString& username, const QString& password,
                           const QStringList& refusedOnce)
    : service_(std::make_unique<DuriaService>(clock, username, password)) {
  for (const QString& topic : refusedOnce) service_->refuseOnce(topic);
  service_->onCasefileTaken([](const QString& topic, qsizetype bytes) {
    std::fprintf(stderr, "devstack: Duria casefile taken: topic %s, %lld bytes\n",
                 topic.toUtf8().constData(), static_cast<long long>(bytes));
  });
}

DuriaStandIn::~DuriaStandIn() = default;

QString DuriaStandIn::baseUrl() const {
  return service_->baseUrl().toString();
}

}  // namespace tirva::devstack
