/*
 * Turns changes of the locked set into messages. The reporter listens to the notifier's signal,
 * compares the current locks with the set it last recorded, and passes the difference to the
 * sender. With {a, b} recorded and {b, c} locked now, it sends an edit for c and then an unlock
 * for a.
 */
#include "app/recording/field_protection/field_protection_ownership.h"

#include "app/platform/base/json.h"
#include "app/recording/field_protection/field_protection_notifier.h"

#include <QStringList>

#include <algorithm>

namespace tirva {

namespace {

QStringList sortedDifference(const QSet<QString>& from, const QSet<QString>& without) {
  QStringList keys;
  for (const QString& key : from) {
    if (!without.contains(key)) keys.append(key);
  }
  // QSet iterates in no defined order, so sorting is what makes the message order repeatable.
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

QString fieldOwnershipMessage(bool edited, const QString& key) {
  const Json message = {{"type", edited ? "field_edited" : "field_unlocked"}, {"field", key}};
  return toJsonText(message);
}

FieldOwnershipReporter::FieldOwnershipReporter(FieldProtectionNotifier& protection, QObject* parent)
    : QObject(parent), protection_(protection) {
  connect(&protection_, &FieldProtectionNotifier::stateChanged, this,
          &FieldOwnershipReporter::onStateChanged);
}

void FieldOwnershipReporter::onStateChanged() {
  const QSet<QString> locked = protection_.state().lockedFields;
  if (locked == reportedLocks_) return;
  const QStringList added = sortedDifference(locked, reportedLocks_);
  const QStringList removed = sortedDifference(reportedLocks_, locked);
  // Recorded before the sender check, so changes made without a sender are not sent later as a
  // backlog.
  reportedLocks_ = locked;
  if (!sender_) return;
  for (const QString& key : added) sender_->sendOwnership(true, key);
  for (const QString& key : removed) sender_->sendOwnership(false, key);
}

}  // namespace tirva
