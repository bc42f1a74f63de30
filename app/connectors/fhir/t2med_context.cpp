/*
 * Holds contexts in a map by patient number and as a copy of the last one stored, which put and
 * clear change together. Readers test the age at each call and delete nothing, so an expired
 * context can still be told from a missing one.
 */
#include "app/connectors/fhir/t2med_context.h"

#include "app/platform/base/clock.h"

namespace tirva {

bool T2medContext::isExpired(const QDateTime& now) const {
  // The limit itself counts as expired: 14,399,999 ms is still valid, 14,400,000 ms is not.
  return receivedAt.msecsTo(now) >= std::chrono::milliseconds(kLifetime).count();
}

void T2medContextStore::put(const T2medContext& context, const QString& patientNumber) {
  contexts_.insert(patientNumber, context);
  latest_ = context;
}

std::optional<T2medContext> T2medContextStore::getValid(const QString& patientNumber) const {
  const auto found = contexts_.constFind(patientNumber);
  if (found == contexts_.cend() || found->isExpired(clock_.now())) return std::nullopt;
  return *found;
}

std::optional<T2medContext> T2medContextStore::getExpired(const QString& patientNumber) const {
  const auto found = contexts_.constFind(patientNumber);
  if (found == contexts_.cend() || !found->isExpired(clock_.now())) return std::nullopt;
  return *found;
}

std::optional<T2medContext> T2medContextStore::latestValid() const {
  if (!latest_ || latest_->isExpired(clock_.now())) return std::nullopt;
  return latest_;
}

void T2medContextStore::clear() {
  contexts_.clear();
  latest_.reset();
}

}  // namespace tirva
