/*
 * Holds the ticked set of a dialog that asks which reported sections may be overwritten, and hands
 * it out when the dialog closes. The constructor ticks the unedited sections, toggle flips one,
 * and confirm or dismiss closes the outcome that result() passes on.
 */
#include "app/connectors/word/word_send_guard_state.h"

#include <QVariantMap>

namespace tirva {

WordSendGuardState::WordSendGuardState(QList<WordSendGap> gaps, QMap<QString, QString> displayNames,
                                       QObject* parent)
    : QObject(parent), gaps_(std::move(gaps)), displayNames_(std::move(displayNames)) {
  for (const WordSendGap& gap : gaps_) {
    if (gap.notModified) chosen_.insert(gap.category);
  }
}

QVariantList WordSendGuardState::rows() const {
  QVariantList rows;
  for (const WordSendGap& gap : gaps_) {
    rows << QVariantMap{{QStringLiteral("category"), gap.category},
                        {QStringLiteral("name"), displayNames_.value(gap.category, gap.category)},
                        {QStringLiteral("modified"), !gap.notModified}};
  }
  return rows;
}

QStringList WordSendGuardState::chosen() const {
  QStringList categories = chosen_.values();
  categories.sort();
  return categories;
}

void WordSendGuardState::toggle(const QString& category) {
  if (!chosen_.remove(category)) chosen_.insert(category);
  emit changed();
}

void WordSendGuardState::confirm() {
  // canConfirm is tested first, so confirming with nothing ticked leaves the outcome open; closed
  // is emitted only when close() returns true.
  if (canConfirm() && outcome_.close(chosen_)) emit closed();
}

void WordSendGuardState::dismiss() {
  if (outcome_.close(std::nullopt)) emit closed();
}

}  // namespace tirva
