/*
 * Holds the last loaded category list for coroutine readers and for QML. A fresh list is returned
 * at once; otherwise the reader joins the running load, which stores its result and emits
 * changed(). Marking the list stale emits nothing and keeps the old list, so QML shows it until a
 * later value() call brings a new one.
 */
#include "app/documentation/category_configurations_state.h"

#include <QPointer>
#include <QVariantMap>

namespace tirva {

CategoryConfigurationsState::CategoryConfigurationsState(CategoryConfigurationService& service,
                                                         QObject* parent)
    : QObject(parent), service_(service) {}

QCoro::Task<CategoryList> CategoryConfigurationsState::value() {
  if (!stale_ && value_) {
    const CategoryList current = *value_;
    co_return current;
  }
  const CategoryList loaded = co_await load_.run([this] { return load(); });
  co_return loaded;
}

QCoro::Task<CategoryList> CategoryConfigurationsState::load() {
  QPointer<CategoryConfigurationsState> self(this);
  // If invalidate() raises the number during the load, say from 3 to 4, the waiting callers still
  // get this result, but value_ is not replaced and the next reader loads again.
  const quint64 generation = generation_;
  loading_ = true;
  emit changed();
  CategoryList loaded = co_await service_.loadCategories();
  // The holder may be destroyed during the await; its members are off limits until this check has
  // passed.
  if (!self) co_return loaded;
  if (generation == generation_) {
    value_ = loaded;
    stale_ = false;
  }
  loading_ = false;
  emit changed();
  co_return loaded;
}

void CategoryConfigurationsState::invalidate() {
  stale_ = true;
  ++generation_;
}

QVariantList CategoryConfigurationsState::categoriesForQml() const {
  QVariantList list;
  if (!value_) return list;
  for (const CategoryConfiguration& category : *value_) {
    list.append(QVariantMap{{QStringLiteral("categoryKey"), category.categoryKey},
                            {QStringLiteral("displayName"), category.displayName},
                            {QStringLiteral("enabled"), category.enabled},
                            {QStringLiteral("displayOrder"), category.displayOrder},
                            {QStringLiteral("isJson"), category.isJson}});
  }
  return list;
}

}  // namespace tirva
