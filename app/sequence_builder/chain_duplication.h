#pragma once

#include "app/automation/sequence_action.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tirva {

// No duplication may grow a sequence beyond this many actions.
inline constexpr qsizetype kMaxSequenceActions = 1000;
inline constexpr int kMaxDuplicateCopies = 10;

// What the duplicate-chain dialog asks for: which actions (ascending list positions), how many
// copies, and the texts every copy receives instead of the source's.
struct DuplicateChainRequest {
  QList<qsizetype> selectedIndices;
  int copyCount = 1;
  // Position to the replacement "text" of a paste action.
  QMap<qsizetype, QString> textOverrides;
  // Position to the replacement "skipIfEmpty" expression.
  QMap<qsizetype, QString> skipOverrides;
};

// The chains of a sequence: the maximal runs of actions between separator delays, each as the
// ascending list of its positions. Separators belong to no chain; no chain is empty.
QList<QList<qsizetype>> computeActionGroups(const QList<SequenceAction>& actions);

// The delay that separates two chains: 123 ms, no target.
SequenceAction chainDelimiter();

// Nothing for a usable skip expression ("{icd}", "{icd[0]}", text around them), else why not.
std::optional<QString> validatePlaceholderExpression(const QString& expression);

// The actions that the request appends to `actions`: per copy a chain delimiter (unless the
// chain ends in a delay) and a copy of each selected action with its overrides applied; target
// ids are kept. Throws BuilderArgumentError for a request that does not fit the sequence and
// BuilderStateError for an invalid source or copy, or a result above kMaxSequenceActions.
QList<SequenceAction> buildChainCopies(const QList<SequenceAction>& actions,
                                       const DuplicateChainRequest& request);

// "Successfully duplicated 4 actions 2 times (8 total actions added)".
QString duplicationSummary(qsizetype chainLength, int copyCount);

}  // namespace tirva
