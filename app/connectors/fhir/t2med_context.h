#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace tirva {

class Clock;

// What a deep link of the FHIR practice system hands over for one patient.
struct T2medContext {
  static constexpr std::chrono::hours kLifetime{4};

  QString kontextId;
  QString fhirBasisUrl;
  QString oAuthToken;  // empty when none
  QDateTime receivedAt;

  bool isExpired(const QDateTime& now) const;
  bool operator==(const T2medContext&) const = default;
};

// The contexts per patient number and the latest one; in memory only, emptied at sign-out.
// Expiry is tested on reading.
class T2medContextStore {
public:
  explicit T2medContextStore(Clock& clock) : clock_(clock) {}

  void put(const T2medContext& context, const QString& patientNumber);
  std::optional<T2medContext> getValid(const QString& patientNumber) const;
  // The context only when there is one and it is expired.
  std::optional<T2medContext> getExpired(const QString& patientNumber) const;
  std::optional<T2medContext> latestValid() const;
  // The context stored last, expired or not.
  const std::optional<T2medContext>& latest() const { return latest_; }
  void clear();

private:
  Clock& clock_;
  QHash<QString, T2medContext> contexts_;
  std::optional<T2medContext> latest_;
};

}  // namespace tirva
