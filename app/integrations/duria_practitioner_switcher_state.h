#pragma once

#include "app/ui/screen_state.h"

#include <QList>
#include <QPair>
#include <QVariantList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

struct ApiIntegrationDependencies;

// The home screen's choice of the practitioner under whose name REST casefiles are written. It
// reads once, when made, whether the REST road is the active one and which practitioners the
// configuration card fetched; a choice is stored in the REST section of the configuration.
class DuriaPractitionerSwitcherState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool visible READ visible NOTIFY changed)
  Q_PROPERTY(QString label READ label NOTIFY changed)
  // [{id, name, selected}] in the stored order.
  Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
  static constexpr int kErrorToastMs = 4000;

  explicit DuriaPractitionerSwitcherState(const ApiIntegrationDependencies& deps);

  bool visible() const { return visible_; }
  QString label() const;
  QVariantList entries() const;

  Q_INVOKABLE void selectPractitioner(const QString& id);

  using Self = StateGuard<DuriaPractitionerSwitcherState>;

  static QCoro::Task<> load(Self self);
  // A failed store says so, since the choice decides under whose name entries are written; the
  // label then keeps the previous choice.
  static QCoro::Task<> select(Self self, QString id);

signals:
  void changed();

private:
  const ApiIntegrationDependencies& deps_;
  bool visible_ = false;
  QList<QPair<QString, QString>> practitioners_;  // id, name
  std::optional<QString> selectedId_;
};

}  // namespace tirva
