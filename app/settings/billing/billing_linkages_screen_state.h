#pragma once

#include "app/settings/billing/billing_linkage_service.h"
#include "app/settings/billing/billing_linkage_view.h"
#include "app/ui/screen_state.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class BillingLinkageEditor;
class BillingRuleCatalog;
class SettingsServices;

// "/settings/abrechnung": the user's billing linkages, searched and filtered, and the editor
// of one entry. Every change goes to the backend at once; the list is then loaded again, so it
// shows the backend's state after a success and a failure alike.
class BillingLinkagesScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  // 0 all, 1 customised, 2 disabled.
  Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY changed)
  // {"index", "label", "source", "rules": [rule views]} of the visible entries.
  Q_PROPERTY(QVariantList visibleEntries READ visibleEntries NOTIFY changed)

public:
  static constexpr int kSavedToastMs = 3000;
  static constexpr int kErrorToastMs = 4000;

  explicit BillingLinkagesScreenState(SettingsServices& services);

  bool loading() const { return !linkages_ && loadError_.isEmpty(); }
  const QString& loadError() const { return loadError_; }
  bool busy() const { return busy_; }
  const QString& query() const { return query_; }
  void setQuery(const QString& query);
  int filter() const { return static_cast<int>(filter_); }
  void setFilter(int filter);
  QVariantList visibleEntries() const;

  Q_INVOKABLE void loadLinkages();
  // The editor of the entry at `index` of the list; null while busy. Owned by the state until
  // it reports its result.
  Q_INVOKABLE QObject* openEditor(int index);

  // {"context", "condition", "icd", "description"} of one rule, for `BillingRuleCard`.
  QVariantMap ruleView(const BillingLinkageRule& rule) const;
  AppStrings texts() const { return strings(); }

signals:
  void changed();

private:
  using Self = StateGuard<BillingLinkagesScreenState>;
  static QCoro::Task<> load(Self self);
  static QCoro::Task<> loadCatalogue(Self self);
  static QCoro::Task<> apply(Self self, QString triggerCode, int result,
                             QList<BillingLinkageRule> rules);
  // The toast after an editor result: saved, or the failure's message.
  void reportChange(const std::optional<QString>& error) const;
  std::optional<QString> descriptionOf(const QString& triggerCode) const;

  SettingsServices& services_;
  // Shared with the calls: one still running when the page closes completes.
  std::shared_ptr<BillingLinkageService> service_;
  std::optional<QList<BillingLinkageEntry>> linkages_;
  QString loadError_;
  bool busy_ = false;
  QString query_;
  LinkageFilter filter_ = LinkageFilter::all;
  quint64 loadGeneration_ = 0;
};

}  // namespace tirva
