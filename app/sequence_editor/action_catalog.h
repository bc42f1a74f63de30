#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace tirva {

// One choice of the editor's type drop-down: what the type needs and the whole-number
// defaults it starts with.
struct ActionTypeEntry {
  QString type;
  QString displayName;
  bool requiresTarget = false;
  QStringList parameters;  // in input order
  QList<QPair<QString, qint64>> defaults;
};

// The action types the editor offers, in drop-down order.
const QList<ActionTypeEntry>& actionTypeCatalog();
const ActionTypeEntry* findActionType(const QString& type);

// vkCode, milliseconds, timeout, timeoutMs and delayMs; every other parameter is a text.
bool isWholeNumberParameter(const QString& key);
// The input's label ("Timeout (ms)"); an unknown key is shown as itself.
QString parameterLabel(const QString& key);
// "ms" for the durations, else empty.
QString parameterSuffix(const QString& key);
// The texts that may carry placeholders get the insert menu.
bool offersPlaceholderMenu(const QString& key);
// Three lines high for the texts that are pasted or compared.
bool isMultiLineParameter(const QString& key);

struct KeyChoice {
  QString label;
  int code = 0;  // a virtual-key code, or a negative key-chord code
};
// The "Key" drop-down: named keys, digits, chords, letters, function keys (75 in all).
const QList<KeyChoice>& actionEditorKeyTable();
// Index in the table, or -1 for a code the editor does not offer.
int keyChoiceIndex(qint64 code);

}  // namespace tirva
