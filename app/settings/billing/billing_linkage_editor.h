#pragma once

#include "app/settings/billing/billing_linkage_view.h"

#include <QObject>
#include <QVariantList>

namespace tirva {

class BillingLinkagesScreenState;

// The editor of one billing linkage: its rule forms and the enable switch. It sends nothing;
// it ends with `finished` and one of its results, or with none when cancelled.
class BillingLinkageEditor : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(bool revertible READ revertible CONSTANT)
  Q_PROPERTY(bool linkageEnabled READ linkageEnabled WRITE setLinkageEnabled NOTIFY enabledChanged)
  // {"number", "prefixes", "icd", "description", "contextNote"} per form.
  Q_PROPERTY(QVariantList forms READ forms NOTIFY formsChanged)
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)
  // The enabled global rules as rule views, for the revert confirmation.
  Q_PROPERTY(QVariantList defaultRules READ defaultRules CONSTANT)

public:
  enum Result { save, disable, revert };
  Q_ENUM(Result)

  BillingLinkageEditor(const BillingLinkagesScreenState& screen, BillingLinkageEntry entry,
                       QString title, QObject* parent);

  QString title() const { return title_; }
  bool revertible() const { return entry_.source != QStringLiteral("global"); }
  bool linkageEnabled() const { return enabled_; }
  void setLinkageEnabled(bool enabled);
  QVariantList forms() const;
  const QString& error() const { return error_; }
  QVariantList defaultRules() const;
  const BillingLinkageEntry& entry() const { return entry_; }

  // `field` is "prefixes", "icd" or "description"; the forms keep their texts without a redraw.
  Q_INVOKABLE void setText(int form, const QString& field, const QString& text);
  Q_INVOKABLE void addRule();
  Q_INVOKABLE void removeRule(int form);
  Q_INVOKABLE void submit();
  Q_INVOKABLE void confirmRevert();
  Q_INVOKABLE void cancel();

signals:
  // Separate, so an error or the switch never rebuilds the forms (and their focus).
  void enabledChanged();
  void errorChanged();
  void formsChanged();
  // `rules` only for save; the dialog closes.
  void finished(int result, const QList<tirva::BillingLinkageRule>& rules);
  void cancelled();

private:
  const BillingLinkagesScreenState& screen_;
  BillingLinkageEntry entry_;
  QString title_;
  QList<BillingLinkageRuleForm> forms_;
  bool enabled_;
  QString error_;
};

}  // namespace tirva
