#pragma once

#include "app/settings/billing/billing_linkage.h"
#include "app/settings/settings_backend.h"

#include <chrono>

namespace tirva {

// A failed billing-linkage request; its message is what the screen shows.
class BillingLinkageException : public BackendRequestError {
public:
  using BackendRequestError::BackendRequestError;
};

// The user's billing linkages on the maker's backend: list them, replace one code's rules,
// return one code to the backend's defaults. Only status 200 counts as success.
class BillingLinkageService {
public:
  static constexpr std::chrono::seconds kRequestLimit{30};

  BillingLinkageService(Clock& clock, SettingsBackend::TokenProvider token,
                        SettingsBackend::BaseProvider base);

  QCoro::Task<QList<BillingLinkageEntry>> load();
  // PUT {"rules": [...]} in the given order.
  QCoro::Task<> save(QString triggerCode, QList<BillingLinkageRule> rules);
  QCoro::Task<> reset(QString triggerCode);

private:
  SettingsBackend backend_;
};

}  // namespace tirva
