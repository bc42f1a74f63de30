/*
 * Keeps the values of the action editor's form, starting from an existing action or from nothing,
 * and turns them back into an action on saving. Texts and whole numbers lie in two key-value
 * lists, with the type, target, skip condition and transformation settings beside them. Setters
 * that alter a value end in changed(), which rechecks the form, raises the revision and signals.
 * save() relies on that cached verdict and emits the action built from the current values. The
 * transformation panel reports its settings back and is given a sample text to preview.
 */
#include "app/sequence_editor/action_editor_state.h"

#include "app/platform/base/log.h"
#include "app/sequence_editor/action_catalog.h"
#include "app/sequence_editor/action_validation.h"
#include "app/sequence_editor/skip_expression.h"

namespace tirva {
namespace {

// Stored among an action's parameters but held in separate fields here, apart from texts_;
// buildAction puts it back.
const QString kSkipKey = QStringLiteral("skipIfEmpty");

// A null result tells a missing key from a stored empty text or zero. The pointer reaches into the
// list and must not be used after the list changes.
template <typename Value>
const Value* valueOf(const QList<QPair<QString, Value>>& entries, const QString& key) {
  for (const auto& entry : entries)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

// Overwrites in place, so a key is not doubled and the order stays; previewSampleContent depends
// on that order.
template <typename Value>
void put(QList<QPair<QString, Value>>& entries, const QString& key, Value value) {
  for (auto& entry : entries) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries.append({key, std::move(value)});
}

std::optional<qint64> wholeNumber(const QString& text) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  // toLongLong alone would accept a sign or surrounding blanks, as in "+5" or " 5"; the digit test
  // refuses them. A number too large for 64 bits fails through `ok`. "0" passes here and is turned
  // down by the form checks.
  if (!ok || text.isEmpty() ||
      !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
    return std::nullopt;
  return value;
}

QString typeSample(const QString& type) {
  static const QStringList kPastes{"pasteToTargetSimple",      "pasteToTargetWithVerify",
                                   "pasteShiftInsert",         "pasteToTargetDirect",
                                   "setClipboardText",         "pasteToFocused",
                                   "pasteToFocusedShiftInsert"};
  static const QStringList kSearches{"sendKeySequence", "waitForTargetContainsPartialText",
                                     "targetContainsPartialText"};
  if (kPastes.contains(type))
    return QStringLiteral("Sample text with\nmultiple lines\nfor preview");
  if (kSearches.contains(type))
    return QStringLiteral(
        "{\"J32.0+G\": \"Chronische Sinusitis maxillaris\", \"H90.0+G+L\": "
        "\"Schallleitungsschwerh\u00f6rigkeit links\", \"J30.1+V\": \"Allergische Rhinitis\"}");
  return QStringLiteral("Sample content for preview");
}

}  // namespace

// Without an action the form starts empty and counts as a new one. The index plays no part in the
// form and goes out with the saved signals.
ActionEditorState::ActionEditorState(std::optional<SequenceAction> action,
                                     std::optional<QList<ActionTargetChoice>> targets, int index,
                                     QObject* parent)
    : QObject(parent), editing_(action.has_value()), index_(index), targets_(std::move(targets)) {
  if (action) {
    type_ = action->type;
    targetId_ = action->targetId;
    preprocessingConfig_ = action->preprocessingConfig;
    if (action->parameters.is_object()) {
      for (const auto& [rawKey, value] : action->parameters.items()) {
        const QString key = QString::fromStdString(rawKey);
        if (key == kSkipKey) {
          if (value.is_string() && !value.get<std::string>().empty()) {
            skipEnabled_ = true;
            skipExpression_ = value.get<QString>();
            skipExpressionError_ = validateSkipExpression(skipExpression_, true);
          }
        } else if (value.is_string()) {
          // Texts are kept even when the catalog does not list them for the type, so buildAction
          // writes them back.
          texts_.append({key, value.get<QString>()});
        } else if (value.is_number_integer()) {
          // No default fills in for a number the action lacks; checkForm treats it as missing
          // until it is set.
          numbers_.append({key, value.get<qint64>()});
        }
      }
    }
  }
  // A type's text inputs exist from the start, so an untouched one is saved as an empty text.
  if (const ActionTypeEntry* entry = findActionType(type_)) {
    for (const QString& key : entry->parameters)
      if (!isWholeNumberParameter(key) && !valueOf(texts_, key)) texts_.append({key, QString()});
  }
  // Made after the texts are filled, as its sample comes from them, and before checkForm, which
  // asks it whether its fields are valid.
  panel_ = new PreprocessingPanelState(preprocessingConfig_, previewSampleContent(), this);
  connect(panel_, &PreprocessingPanelState::reported, this, [this] {
    preprocessingConfig_ = panel_->lastReported();
    changed();
  });
  connect(panel_, &PreprocessingPanelState::changed, this, &ActionEditorState::changed);
  formValid_ = checkForm();
}

QStringList ActionEditorState::actionTypeNames() const {
  QStringList names;
  for (const ActionTypeEntry& entry : actionTypeCatalog()) names.append(entry.displayName);
  return names;
}

QStringList ActionEditorState::keyLabels() const {
  QStringList labels;
  for (const KeyChoice& key : actionEditorKeyTable()) labels.append(key.label);
  return labels;
}

int ActionEditorState::typeIndex() const {
  const QList<ActionTypeEntry>& catalog = actionTypeCatalog();
  for (int i = 0; i < catalog.size(); ++i)
    if (catalog[i].type == type_) return i;
  return -1;
}

bool ActionEditorState::requiresTarget() const {
  const ActionTypeEntry* entry = findActionType(type_);
  return entry && entry->requiresTarget;
}

QVariantList ActionEditorState::parameterFields() const {
  QVariantList fields;
  const ActionTypeEntry* entry = findActionType(type_);
  if (!entry) return fields;
  for (const QString& key : entry->parameters) {
    // vkCode is a whole number too, so it has to be tested first to become a key choice instead of
    // a number input.
    const QString kind = key == u"vkCode"              ? QStringLiteral("key")
                         : isWholeNumberParameter(key) ? QStringLiteral("number")
                                                       : QStringLiteral("text");
    fields.append(QVariantMap{{"key", key},
                              {"kind", kind},
                              {"label", parameterLabel(key)},
                              {"suffix", parameterSuffix(key)},
                              {"multiLine", isMultiLineParameter(key)},
                              {"placeholderMenu", offersPlaceholderMenu(key)}});
  }
  return fields;
}

QStringList ActionEditorState::targetNames() const {
  QStringList names;
  if (targets_)
    for (const ActionTargetChoice& target : *targets_) names.append(target.name);
  return names;
}

int ActionEditorState::targetIndex() const {
  // Unset targets_ means the list is not known yet, unlike an empty list. The result is also -1
  // when the chosen id is not in the list.
  if (!targets_ || !targetId_) return -1;
  for (int i = 0; i < targets_->size(); ++i)
    if ((*targets_)[i].id == *targetId_) return i;
  return -1;
}

void ActionEditorState::setTargets(QList<ActionTargetChoice> targets) {
  targets_ = std::move(targets);
  emit targetsChanged();
  // The chosen target id is kept, but the form is checked again: for a type that needs a target,
  // an id missing from the new list makes the form invalid.
  changed();
}

void ActionEditorState::chooseType(const QString& type) {
  const ActionTypeEntry* entry = findActionType(type);
  // Choosing the shown type again keeps what was typed.
  if (!entry || type == type_) return;
  // The old type's target, inputs and skip condition are dropped, while the transformation
  // settings stay. The fields are complete before typeChanged goes out, so a listener reads inputs
  // that match the new type.
  type_ = type;
  targetId_.reset();
  texts_.clear();
  numbers_.clear();
  skipEnabled_ = false;
  skipExpression_.clear();
  skipExpressionError_.reset();
  for (const QString& key : entry->parameters)
    if (!isWholeNumberParameter(key)) texts_.append({key, QString()});
  for (const auto& [key, value] : entry->defaults) numbers_.append({key, value});
  emit typeChanged();
  // With the texts just emptied, the sample becomes the built-in one for the type.
  panel_->setSampleContent(previewSampleContent());
  changed();
}

void ActionEditorState::chooseTypeIndex(int index) {
  if (index >= 0 && index < actionTypeCatalog().size()) chooseType(actionTypeCatalog()[index].type);
}

void ActionEditorState::chooseTargetIndex(int index) {
  if (!targets_ || index < 0 || index >= targets_->size()) return;
  targetId_ = (*targets_)[index].id;
  changed();
}

void ActionEditorState::setSkipEnabled(bool enabled) {
  if (enabled == skipEnabled_) return;
  skipEnabled_ = enabled;
  // Switching off throws the expression away, so switching on again starts from an empty one.
  if (!enabled) skipExpression_.clear();
  skipExpressionError_ = enabled ? validateSkipExpression(skipExpression_, true) : std::nullopt;
  changed();
}

void ActionEditorState::setSkipExpression(const QString& expression) {
  if (expression == skipExpression_) return;
  skipExpression_ = expression;
  skipExpressionError_ = validateSkipExpression(skipExpression_, skipEnabled_);
  changed();
}

QString ActionEditorState::textOf(const QString& key) const {
  const QString* text = valueOf(texts_, key);
  return text ? *text : QString();
}

void ActionEditorState::setText(const QString& key, const QString& text) {
  // textOf gives an empty text for a missing key too, so the second test lets an empty text be
  // stored for a key that is not there yet.
  if (textOf(key) == text && valueOf(texts_, key)) return;
  put(texts_, key, text);
  panel_->setSampleContent(previewSampleContent());
  changed();
}

QString ActionEditorState::numberTextOf(const QString& key) const {
  const qint64* value = valueOf(numbers_, key);
  return QString::number(value ? *value : 0);
}

void ActionEditorState::setNumberText(const QString& key, const QString& text) {
  const std::optional<qint64> value = wholeNumber(text);
  // Unusable input leaves the last good number in place: if 150 is stored and the text becomes
  // "150x", 150 stays.
  if (!value) return;
  put(numbers_, key, *value);
  changed();
}

int ActionEditorState::keyIndex() const {
  const qint64* code = valueOf(numbers_, QStringLiteral("vkCode"));
  return code ? keyChoiceIndex(*code) : -1;
}

void ActionEditorState::chooseKeyIndex(int index) {
  const QList<KeyChoice>& keys = actionEditorKeyTable();
  if (index < 0 || index >= keys.size()) return;
  put(numbers_, QStringLiteral("vkCode"), qint64(keys[index].code));
  changed();
}

QString ActionEditorState::fieldError(const QString& key, const QString& shownText) const {
  if (key == u"type")
    return type_.isEmpty() ? QStringLiteral("Please select an action type") : QString();
  if (key == u"target")
    return targetIndex() < 0 ? QStringLiteral("Please select a target") : QString();
  if (key == u"vkCode") return keyIndex() < 0 ? QStringLiteral("Please select a key") : QString();
  if (isWholeNumberParameter(key)) {
    // The shown text is judged, not the stored number, because setNumberText does not store input
    // it cannot read.
    const std::optional<qint64> value = wholeNumber(shownText);
    return value && *value >= 1 ? QString()
                                : QStringLiteral("Please enter a valid positive number");
  }
  // For searchText this reads "Please enter search text".
  return textOf(key).isEmpty() ? QStringLiteral("Please enter ") + parameterLabel(key).toLower()
                               : QString();
}

void ActionEditorState::textFieldFocused() const {
  logDebug(QStringLiteral("Text field focused - global hotkeys should be disabled"));
}

bool ActionEditorState::checkForm() const {
  const ActionTypeEntry* entry = findActionType(type_);
  if (!entry) return false;
  if (entry->requiresTarget) {
    // A target that is no longer recorded must be chosen again once the targets are known.
    const bool known = !targets_ || targetIndex() >= 0;
    if (!targetId_ || targetId_->isEmpty() || !known) {
      logDebug(QStringLiteral("Validation failed: Target required but not selected"));
      return false;
    }
  }
  for (const QString& key : entry->parameters) {
    if (!isWholeNumberParameter(key)) {
      if (textOf(key).isEmpty()) return false;
      continue;
    }
    const qint64* value = valueOf(numbers_, key);
    if (!value) {
      logDebug(QStringLiteral("Validation failed: Missing numeric parameter ") + key);
      return false;
    }
    // Chord codes are negative, so a key is looked up in the table instead of being held to the
    // minimum of 1: -1 is a valid key but no valid timeout.
    if (key == u"vkCode") {
      logDebug(QStringLiteral("Validating vkCode: %1").arg(*value));
      if (keyChoiceIndex(*value) < 0) {
        logDebug(QStringLiteral("Validation failed: vkCode %1 not in supported keys").arg(*value));
        return false;
      }
    } else if (*value < 1) {
      logDebug(QStringLiteral("Validation failed: Parameter %1 must be positive: %2")
                   .arg(key)
                   .arg(*value));
      return false;
    }
  }
  if (skipEnabled_) {
    if (const auto error = validateSkipExpression(skipExpression_, true)) {
      logDebug(QStringLiteral("Validation failed: Skip expression error: ") + *error);
      return false;
    }
  }
  if (!panel_->fieldsValid()) return false;
  logDebug(QStringLiteral("Validation passed for action type: ") + type_);
  return true;
}

void ActionEditorState::changed() {
  // The verdict is renewed before the signal, so listeners and save() see the one that belongs to
  // the new values.
  formValid_ = checkForm();
  ++revision_;
  emit inputsChanged();
}

QStringList ActionEditorState::validationErrors() const {
  // The member hides the free function of the same name, hence the qualifier.
  return tirva::validationErrors(buildAction());
}

SequenceAction ActionEditorState::buildAction() const {
  Json parameters = Json::object();
  for (const auto& [key, text] : texts_) parameters[key.toStdString()] = text;
  for (const auto& [key, value] : numbers_) parameters[key.toStdString()] = value;
  const QString expression = skipExpression_.trimmed();
  // The trimmed expression is checked on its own and left out when blank or invalid, so the
  // parameter is present only with a condition that validates.
  if (skipEnabled_ && !expression.isEmpty() && !validateSkipExpression(expression, true))
    parameters[kSkipKey.toStdString()] = expression;
  return SequenceAction{type_, targetId_, std::move(parameters), preprocessingConfig_};
}

QString ActionEditorState::previewSampleContent() const {
  // Goes by list order and skips blank texts: if the first text holds only spaces and the second
  // is " abc ", the sample is "abc".
  for (const auto& entry : texts_) {
    const QString trimmed = entry.second.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
  }
  return typeSample(type_);
}

void ActionEditorState::save() {
  if (!formValid_) return;
  const SequenceAction action = buildAction();
  // Both signals carry the same action and index, first as a SequenceAction and then as a map made
  // from its JSON.
  emit saved(action, index_);
  emit savedAsJson(toVariant(action.toJson()).toMap(), index_);
}

void ActionEditorState::cancel() {
  emit cancelled();
}

}  // namespace tirva
