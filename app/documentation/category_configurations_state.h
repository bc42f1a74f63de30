#pragma once

#include "app/documentation/category_configuration_service.h"
#include "app/platform/base/async.h"

#include <QObject>
#include <QVariantList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The observable category list of the global state container: its value is the service's
// load without force. Readers share one running load; marking it stale (after the profile
// changed) makes the next reader load again.
class CategoryConfigurationsState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QVariantList categories READ categoriesForQml NOTIFY changed)

public:
  explicit CategoryConfigurationsState(CategoryConfigurationService& service,
                                       QObject* parent = nullptr);

  QCoro::Task<CategoryList> value();
  void invalidate();

  const std::optional<CategoryList>& current() const { return value_; }
  bool loading() const { return loading_; }
  // Each category as {"categoryKey", "displayName", "enabled", "displayOrder", "isJson"}.
  QVariantList categoriesForQml() const;

signals:
  void changed();

private:
  QCoro::Task<CategoryList> load();

  CategoryConfigurationService& service_;
  SingleFlight<CategoryList> load_;
  std::optional<CategoryList> value_;
  bool stale_ = true;
  bool loading_ = false;
  quint64 generation_ = 0;  // grows with every invalidate, so a stale load is not adopted
};

}  // namespace tirva
