/*
 * Holds the ordered choice of targets and the text between them while a dialog edits both. Edits
 * with unusable input return silently, the others emit `changed`, and the row lists are rebuilt
 * from `available_` and `selected_` on each read. `save` and `dismiss` both end in `outcome_`, and
 * `closed` is emitted only when that close reports success.
 */
#include "app/automation_setup/patient_name_targets_dialog_state.h"

#include <QVariantMap>

#include <algorithm>

namespace tirva {
namespace {

QVariantMap row(const QString& id, const QString& name) {
  return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

}  // namespace

PatientNameTargetsDialogState::PatientNameTargetsDialogState(QList<Target> available,
                                                             const QStringList& selected,
                                                             QString concatenation, QObject* parent)
    : QObject(parent), available_(std::move(available)), concatenation_(std::move(concatenation)) {
  // A repeated id keeps its first place: with "a" and "b" available, "a", "x", "a" opens as just
  // "a".
  for (const QString& id : selected)
    if (!nameOf(id).isNull() && !selected_.contains(id)) selected_.append(id);
}

// A null string stands for an unknown id. Callers test isNull, not isEmpty, so a target whose name
// is empty but not null can still be selected.
QString PatientNameTargetsDialogState::nameOf(const QString& id) const {
  const auto found = std::find_if(available_.begin(), available_.end(),
                                  [&id](const Target& target) { return target.first == id; });
  return found == available_.end() ? QString() : found->second;
}

QVariantList PatientNameTargetsDialogState::selectedRows() const {
  QVariantList rows;
  for (const QString& id : selected_) rows.append(row(id, nameOf(id)));
  return rows;
}

QVariantList PatientNameTargetsDialogState::availableRows() const {
  QVariantList rows;
  for (const Target& target : available_)
    if (!selected_.contains(target.first)) rows.append(row(target.first, target.second));
  return rows;
}

void PatientNameTargetsDialogState::setConcatenation(const QString& text) {
  if (text == concatenation_) return;
  concatenation_ = text;
  emit changed();
}

void PatientNameTargetsDialogState::add(const QString& id) {
  if (nameOf(id).isNull() || selected_.contains(id)) return;
  selected_.append(id);
  emit changed();
}

void PatientNameTargetsDialogState::remove(const QString& id) {
  if (selected_.removeAll(id) > 0) emit changed();
}

void PatientNameTargetsDialogState::move(int from, int to) {
  if (from < 0 || from >= selected_.size()) return;
  const QString id = selected_.takeAt(from);
  // The limit is the size after the row was taken out. In [A, B, C], move(0, 2) leaves [B, C] and
  // inserts A at 2, giving [B, C, A]; move(0, 9) is clamped to the same result.
  selected_.insert(std::clamp(to, 0, static_cast<int>(selected_.size())), id);
  emit changed();
}

void PatientNameTargetsDialogState::save() {
  if (!canSave()) return;
  if (outcome_.close(PatientNameChoice{selected_, concatenation_})) emit closed();
}

void PatientNameTargetsDialogState::dismiss() {
  if (outcome_.close(std::nullopt)) emit closed();
}

}  // namespace tirva
