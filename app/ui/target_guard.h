#pragma once

#include "app/core/app_strings.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace tirva {

// The doctor's text for a write refused because its target moved; logs the refusal by the
// action's name, never by its target.
QString refuseMovedTarget(const QString& action, const AppStrings& strings);

// What a patient-writing action holds of its target (the patient, the chart's context, the tab's
// record, the address, the window's patient) instead of asking what is current: the value taken
// when the doctor confirmed or the flow checked, carried to the end. Before every write and
// every process-wide effect the action asks `if (!target)`, as it asks `if (!self)` of its
// state: the guard turns false once what is current is no longer the bound value (or nothing
// is). A refused action writes nothing and tells the doctor `refusal(strings)`.
template <typename Target>
class TargetGuard {
public:
  using Current = std::function<std::optional<Target>()>;

  // `action` names the action in the log ("FHIR test send"); `current` answers what the action
  // would write into now.
  TargetGuard(QString action, Target bound, Current current)
      : action_(std::move(action)), bound_(std::move(bound)), current_(std::move(current)) {}

  explicit operator bool() const {
    const std::optional<Target> now = current_();
    return now && *now == bound_;
  }
  const Target& operator*() const { return bound_; }
  const Target* operator->() const { return &bound_; }

  QString refusal(const AppStrings& strings) const { return refuseMovedTarget(action_, strings); }

private:
  QString action_;
  Target bound_;
  Current current_;
};

}  // namespace tirva
