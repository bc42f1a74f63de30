/*
 * Splits a sequence into chains and builds the actions that a duplication adds to it.
 * buildChainCopies checks the request, then the selected sources, then makes each copy with its
 * overrides and checks it again, and finally tests the total size. It returns just the additions
 * and leaves the given sequence untouched, so a throw at any stage changes nothing. Positions
 * always refer to the source sequence, both in the selection and as keys of the overrides.
 */
#include "app/sequence_builder/chain_duplication.h"

#include "app/sequence_builder/builder_failures.h"
#include "app/sequence_editor/action_validation.h"

#include <QRegularExpression>

namespace tirva {

namespace {

QString pluralOf(qsizetype count, const char* word) {
  return QString::number(count) + QLatin1Char(' ') + QLatin1String(word) +
         (count > 1 ? QStringLiteral("s") : QString());
}

// Must run before anything is indexed: buildChainCopies relies on it for valid positions and for a
// non-empty selection when it reads the last one.
void checkRequest(const QList<SequenceAction>& actions, const DuplicateChainRequest& request) {
  if (request.selectedIndices.isEmpty()) {
    throw BuilderArgumentError(QStringLiteral("No actions selected for duplication"));
  }
  if (request.copyCount < 1 || request.copyCount > kMaxDuplicateCopies) {
    throw BuilderArgumentError(
        QStringLiteral("Invalid duplicate count: %1. Must be between 1 and 10.")
            .arg(request.copyCount));
  }
  for (const qsizetype index : request.selectedIndices) {
    if (index < 0 || index >= actions.size()) {
      throw BuilderArgumentError(
          QStringLiteral("Invalid action index: %1. Sequence has %2 actions.")
              .arg(index)
              .arg(actions.size()));
    }
  }
}

// The index is the source position, not the place in the result, so every copy of an action gets
// the same overrides.
SequenceAction copyWithOverrides(const SequenceAction& source, qsizetype index,
                                 const DuplicateChainRequest& request) {
  try {
    SequenceAction copy = source;
    // Looking up the entry, rather than its value, separates "no override" from an override with
    // an empty text, which does replace the source's.
    if (const auto text = request.textOverrides.constFind(index);
        text != request.textOverrides.cend()) {
      copy.parameters["text"] = *text;
    }
    if (const auto skip = request.skipOverrides.constFind(index);
        skip != request.skipOverrides.cend()) {
      copy.parameters["skipIfEmpty"] = *skip;
    }
    const QStringList errors = validationErrors(copy);
    if (!errors.isEmpty()) {
      throw BuilderStateError(QStringLiteral("Failed to create valid duplicate of action ") +
                              source.type + QStringLiteral(": ") +
                              errors.join(QStringLiteral(", ")));
    }
    return copy;
  } catch (...) {
    // This also catches the validation failure thrown above, whose text then follows as "Bad
    // state: Failed to create valid duplicate ...". Callers thus see a single exception type that
    // names the action.
    throw BuilderStateError(QStringLiteral("Error duplicating action ") + source.type +
                            QStringLiteral(": ") + builderFailureText(std::current_exception()));
  }
}

}  // namespace

// With S for a separator, the sequence a, S, S, b, c gives the chains [0] and [3, 4].
QList<QList<qsizetype>> computeActionGroups(const QList<SequenceAction>& actions) {
  QList<QList<qsizetype>> chains;
  QList<qsizetype> current;
  for (qsizetype i = 0; i < actions.size(); ++i) {
    if (actions[i].isGroupSeparator()) {
      // The exchange hands over the finished run and leaves an empty one for the next chain. The
      // emptiness test keeps leading or adjacent separators from producing empty chains.
      if (!current.isEmpty()) chains.append(std::exchange(current, {}));
    } else {
      current.append(i);
    }
  }
  // The last run has no separator after it when the sequence ends in an action, so it is added
  // here.
  if (!current.isEmpty()) chains.append(current);
  return chains;
}

SequenceAction chainDelimiter() {
  // 123 leaves 23 when divided by 100, the mark isChainDelimiterDelay looks for; another value
  // must keep that remainder.
  return SequenceAction{QStringLiteral("delay"), std::nullopt, Json{{"milliseconds", 123}},
                        std::nullopt};
}

std::optional<QString> validatePlaceholderExpression(const QString& expression) {
  if (expression.isEmpty()) return std::nullopt;
  static const QRegularExpression kPlaceholder(QStringLiteral("\\{([a-zA-Z]+)(\\[(\\d+)\\])?\\}"));
  // One placeholder anywhere in the text is enough here; "icd" without braces fails, and so does
  // "{}".
  if (!kPlaceholder.match(expression).hasMatch()) {
    return QStringLiteral("Invalid format. Use {placeholder} or {placeholder[0]}");
  }
  // Compares counts, so "{icd} {" is refused with two opening braces against one closing.
  if (expression.count(QLatin1Char('{')) != expression.count(QLatin1Char('}'))) {
    return QStringLiteral("Mismatched braces in expression");
  }
  // The pattern admits only non-empty names and digit indexes; a digit run too long to count is
  // the one index left to refuse.
  for (auto it = kPlaceholder.globalMatch(expression); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (!match.captured(2).isEmpty()) {
      bool ok = false;
      // Conversion fails above 2147483647, so "{icd[3000000000]}" is refused while "{icd[0]}"
      // passes.
      match.captured(3).toInt(&ok);
      if (!ok) {
        return QStringLiteral("Invalid array index in {") + match.captured(1) +
               QStringLiteral("[") + match.captured(3) + QStringLiteral("]}");
      }
    }
  }
  return std::nullopt;
}

QList<SequenceAction> buildChainCopies(const QList<SequenceAction>& actions,
                                       const DuplicateChainRequest& request) {
  checkRequest(actions, request);
  QList<qsizetype> indices = request.selectedIndices;
  // Copies follow the order of the sequence, whatever order the positions were selected in.
  std::sort(indices.begin(), indices.end());
  for (const qsizetype index : indices) {
    // Sources are checked without their overrides, so an override cannot make up for an invalid
    // source.
    const QStringList errors = validationErrors(actions[index]);
    if (!errors.isEmpty()) {
      throw BuilderStateError(
          QStringLiteral("Invalid action at index %1 (%2): ").arg(index).arg(actions[index].type) +
          errors.join(QStringLiteral(", ")));
    }
  }
  // Looks at the last selected action, and a delay of any length counts. Three actions copied
  // twice add 2 × (1 + 3) = 8 when the last is no delay, and 6 when it is.
  const bool endsInDelay = actions[indices.last()].type == QLatin1String("delay");
  QList<SequenceAction> copies;
  for (int copy = 0; copy < request.copyCount; ++copy) {
    if (!endsInDelay) copies.append(chainDelimiter());
    for (const qsizetype index : indices) {
      copies.append(copyWithOverrides(actions[index], index, request));
    }
  }
  // The inserted delimiters count towards the limit too.
  const qsizetype total = actions.size() + copies.size();
  if (total > kMaxSequenceActions) {
    throw BuilderStateError(
        QStringLiteral("Resulting sequence would be too large (%1 actions). Maximum recommended is "
                       "1000.")
            .arg(total));
  }
  return copies;
}

QString duplicationSummary(qsizetype chainLength, int copyCount) {
  return QStringLiteral("Successfully duplicated ") + pluralOf(chainLength, "action") +
         QLatin1Char(' ') + pluralOf(copyCount, "time") +
         QStringLiteral(" (%1 total actions added)").arg(chainLength * copyCount);
}

}  // namespace tirva
