#pragma once

#include "app/recording/field_protection/field_protection_state.h"

#include <QObject>

#include <optional>

namespace tirva {

// The observable field protection of the open patient. Every operation replaces the whole
// state and emits `stateChanged` (operations that change nothing emit nothing, except
// setTemplateFields, which always republishes).
class FieldProtectionNotifier : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  const FieldProtectionState& state() const { return state_; }
  bool isLocked(const QString& key) const { return state_.lockedFields.contains(key); }
  std::optional<QString> pendingAiVersion(const QString& key) const;

  // False for the unprotected keys and the bound template's fields.
  bool canLock(const QString& key) const;
  void lock(const QString& key);
  // Frees the key and drops its pending version.
  void unlock(const QString& key);
  // Back to the initial state (patient change or form reset).
  void clear();
  // The bound template's keys (empty when the binding is removed); they stop being locked.
  void setTemplateFields(const QSet<QString>& keys);
  void setPendingAiVersion(const QString& key, const QString& text);
  void dropPendingAiVersion(const QString& key);

signals:
  void stateChanged();

private:
  void replace(FieldProtectionState next);

  FieldProtectionState state_;
};

}  // namespace tirva
