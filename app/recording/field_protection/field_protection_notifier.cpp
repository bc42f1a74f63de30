/*
 * Guards every change to the protection state and publishes it through replace(). An operation
 * copies the current state, edits the copy and hands it over, except clear(), which hands over a
 * fresh one. The new state is stored before the signal goes out, so a slot that reads state()
 * already sees it.
 */
#include "app/recording/field_protection/field_protection_notifier.h"

#include "app/platform/base/log.h"

namespace tirva {

std::optional<QString> FieldProtectionNotifier::pendingAiVersion(const QString& key) const {
  const auto it = state_.pendingAiVersions.constFind(key);
  return it == state_.pendingAiVersions.constEnd() ? std::nullopt : std::optional(*it);
}

bool FieldProtectionNotifier::canLock(const QString& key) const {
  return !unprotectedFieldKeys().contains(key) && !state_.templateFields.contains(key);
}

void FieldProtectionNotifier::lock(const QString& key) {
  if (!canLock(key) || isLocked(key)) return;
  logInfo(QStringLiteral("[FIELD_PROTECTION] lock \"%1\"").arg(key));
  FieldProtectionState next = state_;
  next.lockedFields.insert(key);
  replace(std::move(next));
}

void FieldProtectionNotifier::unlock(const QString& key) {
  // Either part is enough to go on: setPendingAiVersion() does not ask for a lock, so a key can
  // hold a pending version without being locked.
  if (!isLocked(key) && !state_.pendingAiVersions.contains(key)) return;
  logInfo(QStringLiteral("[FIELD_PROTECTION] unlock \"%1\"").arg(key));
  FieldProtectionState next = state_;
  next.lockedFields.remove(key);
  next.pendingAiVersions.remove(key);
  replace(std::move(next));
}

void FieldProtectionNotifier::clear() {
  if (state_.isEmpty()) return;
  logInfo(QStringLiteral("[FIELD_PROTECTION] clear (patient change/reset)"));
  replace({});
}

void FieldProtectionNotifier::setTemplateFields(const QSet<QString>& keys) {
  FieldProtectionState next = state_;
  // Template keys lose their lock and pending version in the same step that binds them. With locks
  // {a, b} and keys {b, c}, only the lock on a stays. Keys that leave the template do not get an
  // earlier lock back.
  for (const QString& key : keys) {
    next.lockedFields.remove(key);
    next.pendingAiVersions.remove(key);
  }
  next.templateFields = keys;
  replace(std::move(next));
}

void FieldProtectionNotifier::setPendingAiVersion(const QString& key, const QString& text) {
  if (unprotectedFieldKeys().contains(key)) return;
  FieldProtectionState next = state_;
  next.pendingAiVersions.insert(key, text);
  replace(std::move(next));
}

void FieldProtectionNotifier::dropPendingAiVersion(const QString& key) {
  if (!state_.pendingAiVersions.contains(key)) return;
  FieldProtectionState next = state_;
  next.pendingAiVersions.remove(key);
  replace(std::move(next));
}

void FieldProtectionNotifier::replace(FieldProtectionState next) {
  state_ = std::move(next);
  emit stateChanged();
}

}  // namespace tirva
