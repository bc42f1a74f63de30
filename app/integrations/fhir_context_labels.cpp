/*
 * Turns a received context into a host label and whole-minute counts. Age and remaining time both
 * start from elapsedMs, so they share its clamp.
 */
#include "app/integrations/fhir_context_labels.h"

#include "app/connectors/fhir/t2med_context.h"

#include <QUrl>

#include <algorithm>

namespace tirva {

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;

qint64 elapsedMs(const T2medContext& context, const QDateTime& now) {
  // A receive time later than now, as after a clock set back, counts as 0 ms, so the remaining
  // time cannot exceed the lifetime.
  return std::max<qint64>(0, context.receivedAt.msecsTo(now));
}

}  // namespace

QString fhirContextTarget(const T2medContext& context) {
  const QUrl url(context.fhirBasisUrl.trimmed());
  // A scheme other than https, also a missing one, falls back to 80.
  const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
  return url.host() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

qint64 fhirContextAgeMinutes(const T2medContext& context, const QDateTime& now) {
  return elapsedMs(context, now) / kMinuteMs;
}

qint64 fhirContextRemainingMinutes(const T2medContext& context, const QDateTime& now) {
  const qint64 lifetimeMs = std::chrono::milliseconds(T2medContext::kLifetime).count();
  return std::max<qint64>(0, lifetimeMs - elapsedMs(context, now)) / kMinuteMs;
}

}  // namespace tirva
