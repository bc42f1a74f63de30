/*
 * Holds what the user picks in the duplicate-chain dialog and turns it into a
 * DuplicateChainRequest. It works on its own list of actions, split once into chains, with one
 * selection flag per chain and one per action; the action flags decide what is copied. Setters
 * change the flags, overrides or copy count and then emit changed(), after which the row and text
 * getters give the new view. confirm() validates everything and either shows a toast or hands over
 * the request and emits closed().
 */
#include "app/sequence_builder/duplicate_chain_dialog_state.h"

#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

// Decides which rows are marked as paste; the other paste types are not included.
bool isPaste(const SequenceAction& action) {
  return action.type == QLatin1String("pasteToTargetSimple") ||
         action.type == QLatin1String("pasteToTargetWithVerify");
}

QString parameterText(const Json& value) {
  return value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
}

// Unlike shortenForTitle, the dots come on top of the limit: 31 characters become 30 plus three
// dots.
QString cut(const QString& text) {
  return text.size() > 30 ? text.left(30) + "..." : text;
}

}  // namespace

QString actionTypeLabel(const QString& type) {
  static const QHash<QString, QString> kLabels{
      {"ensureWindowFocus", "Ensure Window Focus"},
      {"clickTarget", "Click Target"},
      {"pasteToTargetSimple", "Paste to Target (Simple)"},
      {"pasteToTargetWithVerify", "Paste to Target (With Verify)"},
      {"pasteToFocused", "Paste to Focused Element"},
      {"sendKey", "Send Key"},
      {"sendCtrlA", "Send Ctrl+A (Select All)"},
      {"delay", "Delay"},
      {"waitForFieldEmpty", "Wait for Field Empty"},
      {"waitForFieldChange", "Wait for Field Change"},
      {"waitForTargetContainsPartialText", "Wait for Target Contains Partial Text"},
      {"setClipboardText", "Set Clipboard Text"},
      {"targetContainsPartialText", "Target Contains Partial Text"}};
  // A type without an entry, such as sendKeySequence, is shown by its raw name.
  return kLabels.value(type, type);
}

QString describeAction(const SequenceAction& action) {
  const Json& p = action.parameters;
  const QString label = actionTypeLabel(action.type);
  // The first key present wins, so a partial-text wait shows its search text rather than its
  // timeout.
  for (const char* key : {"text", "searchText"}) {
    if (p.contains(key)) return label + ": \"" + cut(parameterText(p.at(key))) + "\"";
  }
  if (p.contains("milliseconds")) return label + ": " + parameterText(p.at("milliseconds")) + "ms";
  if (p.contains("timeout")) return label + ": " + parameterText(p.at("timeout")) + "ms timeout";
  return label;
}

// Uses the raw type names, as in "3 actions: clickTarget → delay". The positions must be valid for
// the given actions.
QString describeChain(const QList<SequenceAction>& actions, const QList<qsizetype>& chain) {
  if (chain.isEmpty()) return QStringLiteral("Empty chain");
  if (chain.size() == 1) return QStringLiteral("Single action: ") + actions[chain.first()].type;
  return QStringLiteral("%1 actions: ").arg(chain.size()) + actions[chain.first()].type +
         QStringLiteral(" → ") + actions[chain.last()].type;
}

// Members are initialised in the order the class declares them, so actions_ must be declared
// before chainIndices_ and selectedActions_, and chainIndices_ before selectedChains_; otherwise
// the sizes would be read from lists not yet built. Every chain starts selected.
DuplicateChainDialogState::DuplicateChainDialogState(QList<SequenceAction> actions,
                                                     ToastSink& toasts, QObject* parent)
    : QObject(parent),
      actions_(std::move(actions)),
      toasts_(toasts),
      chainIndices_(computeActionGroups(actions_)),
      selectedActions_(actions_.size(), false),
      selectedChains_(chainIndices_.size(), true) {
  recomputeGroupSelection();
}

void DuplicateChainDialogState::recomputeGroupSelection() {
  // Clearing first also drops separators that were picked one by one, since no chain contains
  // them.
  selectedActions_.fill(false);
  for (qsizetype c = 0; c < chainIndices_.size(); ++c) {
    if (!selectedChains_[c]) continue;
    for (const qsizetype index : chainIndices_[c]) selectedActions_[index] = true;
  }
}

// Ascending by construction, as DuplicateChainRequest expects.
QList<qsizetype> DuplicateChainDialogState::selectedIndices() const {
  QList<qsizetype> indices;
  for (qsizetype i = 0; i < selectedActions_.size(); ++i) {
    if (selectedActions_[i]) indices.append(i);
  }
  return indices;
}

// A row can be edited when there is something to override: a pasted text or a skip condition.
bool DuplicateChainDialogState::qualifies(qsizetype index) const {
  return isPaste(actions_[index]) || actions_[index].hasSkipCondition();
}

QVariantList DuplicateChainDialogState::chains() const {
  QVariantList rows;
  for (qsizetype c = 0; c < chainIndices_.size(); ++c) {
    QStringList lines;
    for (const qsizetype index : chainIndices_[c]) lines << describeAction(actions_[index]);
    rows.append(QVariantMap{{"title", QStringLiteral("Chain %1: ").arg(c + 1) +
                                          describeChain(actions_, chainIndices_[c])},
                            {"selected", bool(selectedChains_[c])},
                            {"actions", lines}});
  }
  return rows;
}

QVariantList DuplicateChainDialogState::actionRows() const {
  QVariantList rows;
  for (qsizetype i = 0; i < actions_.size(); ++i) {
    const SequenceAction& action = actions_[i];
    // A missing text becomes an empty string; a value of another type is shown as empty below.
    const Json text = action.parameters.value("text", Json(""));
    rows.append(QVariantMap{
        {"index", int(i)},
        {"description", describeAction(action)},
        {"typeLabel", actionTypeLabel(action.type)},
        {"separator", action.isGroupSeparator()},
        {"selected", bool(selectedActions_[i])},
        {"paste", isPaste(action)},
        {"skip", action.hasSkipCondition()},
        {"editable", selectedActions_[i] && qualifies(i)},
        {"text", textOverrides_.value(i, text.is_string() ? text.get<QString>() : QString())},
        {"skipExpression", skipOverrides_.value(i, action.skipCondition().value_or(QString()))}});
  }
  return rows;
}

// In action mode the flags cover separators too, so all chains being selected is not enough there.
// An empty list counts as not selected.
bool DuplicateChainDialogState::allSelected() const {
  const QList<bool>& flags = chainsMode_ ? selectedChains_ : selectedActions_;
  return !flags.isEmpty() && !flags.contains(false);
}

// The total in action mode includes the separators; chain mode gives, for example, "1 of 3 chains
// (4 actions)".
QString DuplicateChainDialogState::countText() const {
  const qsizetype actions = selectedIndices().size();
  if (!chainsMode_) return QStringLiteral("%1 of %2 selected").arg(actions).arg(actions_.size());
  return QStringLiteral("%1 of %2 chains (%3 actions)")
      .arg(selectedChains_.count(true))
      .arg(chainIndices_.size())
      .arg(actions);
}

// Returns the first problem found, or an empty text when the request can be built; buildRequest
// depends on that meaning.
QString DuplicateChainDialogState::validationMessage() const {
  const QList<qsizetype> indices = selectedIndices();
  if (indices.isEmpty()) return QStringLiteral("Please select at least one action to duplicate.");
  if (copyCount_ < 1 || copyCount_ > kMaxDuplicateCopies)
    return QStringLiteral("Duplicate count must be between 1 and 10.");
  // Three copies of 4 actions added to 990 make 1002, which is refused.
  const qsizetype total = copyCount_ * indices.size() + actions_.size();
  if (total > kMaxSequenceActions) {
    return QStringLiteral(
               "This would create a sequence with %1 actions. Maximum recommended is "
               "1000.")
        .arg(total);
  }
  for (const qsizetype index : indices) {
    // No override means the source's text is kept; an override that was cleared to nothing is
    // refused. Action numbers in messages start at 1.
    if (textOverrides_.contains(index) && textOverrides_.value(index).isEmpty())
      return QStringLiteral("Text parameter for Action %1 cannot be empty").arg(index + 1);
    // An empty skip expression is accepted, whether it was never set or was cleared.
    const QString skip = skipOverrides_.value(index);
    if (const auto problem = skip.isEmpty() ? std::nullopt : validatePlaceholderExpression(skip))
      return QStringLiteral("Action %1 skip condition: ").arg(index + 1) + *problem;
  }
  return {};
}

// Covers the selection and the overrides but not the copy count or total size, so confirm() can
// still refuse when this is true.
bool DuplicateChainDialogState::canDuplicate() const {
  const QList<qsizetype> indices = selectedIndices();
  if (indices.isEmpty()) return false;
  for (const qsizetype index : indices) {
    if (textOverrides_.contains(index) && textOverrides_.value(index).isEmpty()) return false;
    const QString skip = skipOverrides_.value(index);
    if (!skip.isEmpty() && validatePlaceholderExpression(skip)) return false;
  }
  return true;
}

void DuplicateChainDialogState::setMode(bool chainsMode) {
  // Setting the current mode again emits nothing and leaves the chain flags alone.
  if (chainsMode_ == chainsMode) return;
  chainsMode_ = chainsMode;
  if (chainsMode_) {
    for (qsizetype c = 0; c < chainIndices_.size(); ++c) {
      // Single-action changes do not update the chain flags, so they are derived again on entering
      // chain mode. A chain with two of its three actions picked becomes unselected.
      selectedChains_[c] = std::all_of(chainIndices_[c].begin(), chainIndices_[c].end(),
                                       [this](qsizetype i) { return selectedActions_[i]; });
    }
  }
  emit changed();
}

// Stored without a range check; validationMessage reports a count outside 1 to 10.
void DuplicateChainDialogState::setCopyCount(int count) {
  copyCount_ = count;
  emit changed();
}

// Emits nothing itself; the callers do so once their change is complete.
void DuplicateChainDialogState::dropOverrides(qsizetype index) {
  textOverrides_.remove(index);
  skipOverrides_.remove(index);
}

void DuplicateChainDialogState::setActionSelected(int index, bool selected) {
  if (index < 0 || index >= selectedActions_.size()) return;
  selectedActions_[index] = selected;
  // Deselecting discards the edits, so an action picked again starts from the source's values.
  if (!selected) dropOverrides(index);
  emit changed();
}

void DuplicateChainDialogState::setChainSelected(int chain, bool selected) {
  if (chain < 0 || chain >= selectedChains_.size()) return;
  selectedChains_[chain] = selected;
  // Rebuilds all action flags from the chain flags, so this must follow the change of the chain's
  // flag.
  recomputeGroupSelection();
  if (!selected) {
    for (const qsizetype index : chainIndices_[chain]) dropOverrides(index);
  }
  emit changed();
}

void DuplicateChainDialogState::toggleSelectAll() {
  // A partial selection counts as not all selected, so the first toggle completes it and the next
  // one clears it.
  const bool select = !allSelected();
  if (chainsMode_) {
    selectedChains_.fill(select);
    recomputeGroupSelection();
  } else {
    selectedActions_.fill(select);
  }
  emit changed();
}

// An empty text is kept as an override rather than removing it, which validationMessage then
// reports for a selected action.
void DuplicateChainDialogState::setTextOverride(int index, const QString& text) {
  textOverrides_[index] = text;
  emit changed();
}

void DuplicateChainDialogState::setSkipOverride(int index, const QString& expression) {
  skipOverrides_[index] = expression;
  emit changed();
}

std::optional<DuplicateChainRequest> DuplicateChainDialogState::buildRequest() const {
  if (!validationMessage().isEmpty()) return std::nullopt;
  // The maps may hold entries for unselected positions; buildChainCopies looks up the selected
  // ones alone.
  return DuplicateChainRequest{selectedIndices(), copyCount_, textOverrides_, skipOverrides_};
}

void DuplicateChainDialogState::confirm() {
  std::optional<DuplicateChainRequest> request = buildRequest();
  // On refusal neither the outcome nor closed() is touched, so the user can correct the selection
  // and confirm again.
  if (!request) {
    toasts_.showToast(QStringLiteral("error"),
                      QStringLiteral("Validation failed. Please check your selections."), 4000);
    return;
  }
  // The outcome gets the request before closed() is emitted, so whatever reacts to the signal runs
  // after the result is handed over.
  outcome_.close(std::move(request));
  emit closed();
}

}  // namespace tirva
