#pragma once

#include "app/ui/screen_state.h"

#include <qcoro/qcorotask.h>

namespace tirva {

class DuriaConfigSectionState;
class FhirConfigSectionState;
struct ApiIntegrationDependencies;

// "/api-integrations/configuration": which practice-system API receives the documentation. A
// provider is active only while the automation mode is "api" and the stored configuration
// names it; the FHIR road is activated here, the REST road by its section's Save & Connect.
class ApiIntegrationScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool activating READ activating NOTIFY changed)
  Q_PROPERTY(bool t2medActive READ t2medActive NOTIFY changed)
  Q_PROPERTY(bool duriaActive READ duriaActive NOTIFY changed)
  // 0 FHIR, 1 REST.
  Q_PROPERTY(int selectedProvider READ selectedProvider WRITE selectProvider NOTIFY changed)
  Q_PROPERTY(QObject* duria READ duria CONSTANT)
  Q_PROPERTY(QObject* fhir READ fhir CONSTANT)

public:
  static constexpr int kActivatedToastMs = 2000;
  static constexpr int kErrorToastMs = 3000;

  explicit ApiIntegrationScreenState(const ApiIntegrationDependencies& deps);

  bool loading() const { return loading_; }
  bool activating() const { return activating_; }
  bool t2medActive() const { return t2medActive_; }
  bool duriaActive() const { return duriaActive_; }
  int selectedProvider() const { return selectedProvider_; }
  void selectProvider(int provider);
  QObject* duria() const;
  QObject* fhir() const;

  using Self = StateGuard<ApiIntegrationScreenState>;
  static QCoro::Task<> loadActiveProvider(Self self);
  Q_INVOKABLE void activateT2med();

signals:
  void changed();

protected:
  void disposeState() override;

private:
  static QCoro::Task<> runActivateT2med(Self self);

  const ApiIntegrationDependencies& deps_;
  DuriaConfigSectionState* duria_;
  FhirConfigSectionState* fhir_;
  bool loading_ = true;
  bool activating_ = false;
  bool t2medActive_ = false;
  bool duriaActive_ = false;
  int selectedProvider_ = 0;
};

}  // namespace tirva
