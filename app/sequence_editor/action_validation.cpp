/*
 * Checks one sequence action against what its type needs and gathers a message for each missing or
 * wrong input. validationErrors dispatches on the type string; a branch calls the Checks helpers
 * in the order its messages should appear, and a failed check does not stop the later ones. The
 * helpers look parameters up by key in the action's JSON and report through add, which fills in
 * the type. A new type needs its own branch or list entry, or it ends in the unknown-type message.
 */
#include "app/sequence_editor/action_validation.h"

namespace tirva {
namespace {

bool hasTarget(const SequenceAction& action) {
  return action.targetId && !action.targetId->isEmpty();
}

// Null when the parameters are no object or lack the key; a stored JSON null still gives a
// pointer. It points into the action, so it holds only while the action is alive and unchanged.
const Json* parameter(const SequenceAction& action, const char* key) {
  if (!action.parameters.is_object()) return nullptr;
  const auto found = action.parameters.find(key);
  return found == action.parameters.end() ? nullptr : &*found;
}

bool isText(const SequenceAction& action, const char* key) {
  const Json* value = parameter(action, key);
  return value && value->is_string();
}

// Collects the messages of one action; T in a message is the action's type.
class Checks {
public:
  explicit Checks(const SequenceAction& action) : action_(action) {}

  void target() {
    if (!hasTarget(action_)) add(QStringLiteral("Target ID is required for %1 action"));
  }
  void text(const char* key, const QString& message) {
    if (!isText(action_, key)) add(message);
  }
  // An integer above 0: "<key> parameter (integer) is required ..." when missing or not an
  // integer, else "<key> must be greater than 0 ..." when 0 or less.
  void positiveInteger(const char* key) {
    const Json* value = parameter(action_, key);
    const QString name = QString::fromLatin1(key);
    // A float fails the integer test even if whole: 500.0 gets the first message, 0 the second,
    // 500 none.
    if (!value || !value->is_number_integer())
      add(name + QStringLiteral(" parameter (integer) is required for %1 action"));
    else if (value->get<qint64>() <= 0)
      add(name + QStringLiteral(" must be greater than 0 for %1 action"));
  }
  // A message passed in must contain %1, which becomes the type: "Target ID is required for
  // clickTarget action".
  void add(const QString& message) { errors_.append(message.arg(action_.type)); }
  QStringList errors() const { return errors_; }

private:
  const SequenceAction& action_;
  QStringList errors_;
};

}  // namespace

QStringList validationErrors(const SequenceAction& action) {
  static const QStringList kTargetPastes{
      QStringLiteral("pasteToTargetSimple"), QStringLiteral("pasteToTargetWithVerify"),
      QStringLiteral("pasteShiftInsert"), QStringLiteral("pasteToTargetDirect")};
  static const QStringList kFocusedPastes{QStringLiteral("pasteToFocused"),
                                          QStringLiteral("pasteToFocusedShiftInsert")};
  static const QStringList kFieldWaits{QStringLiteral("waitForFieldEmpty"),
                                       QStringLiteral("waitForFieldChange")};
  const QString& type = action.type;
  Checks checks(action);
  const QString textRequired = QStringLiteral("Text parameter is required for %1 action");
  const QString searchTextRequired =
      QStringLiteral("searchText parameter is required for %1 action");
  // These types need no input; the empty branch keeps them out of the unknown-type message at the
  // end.
  if (type == u"ensureWindowFocus" || type == u"sendCtrlA") {
  } else if (type == u"clickTarget") {
    checks.target();
  } else if (kTargetPastes.contains(type)) {
    checks.target();
    checks.text("text", textRequired);
  } else if (kFocusedPastes.contains(type)) {
    checks.text("text", textRequired);
  } else if (type == u"sendKey") {
    const Json* code = parameter(action, "vkCode");
    if (!code || !code->is_number_integer())
      checks.add(QStringLiteral("vkCode parameter (integer) is required for %1 action"));
  } else if (type == u"sendKeySequence") {
    // isText must come first: it guarantees a non-null string for the dereference in the emptiness
    // test.
    if (!isText(action, "sequence"))
      checks.add(QStringLiteral("sequence parameter (string) is required for %1 action"));
    else if (parameter(action, "sequence")->get<std::string>().empty())
      checks.add(QStringLiteral("sequence cannot be empty for %1 action"));
  } else if (type == u"delay") {
    checks.positiveInteger("milliseconds");
  } else if (kFieldWaits.contains(type)) {
    // With neither a target nor a timeout, the list holds the target message first, then the
    // timeout one.
    checks.target();
    checks.positiveInteger("timeout");
  } else if (type == u"waitForTargetContainsPartialText") {
    checks.target();
    checks.text("searchText", searchTextRequired);
    checks.positiveInteger("timeout");
  } else if (type == u"setClipboardText") {
    checks.text("text", QStringLiteral("text parameter is required for %1 action"));
  } else if (type == u"targetContainsPartialText") {
    checks.target();
    checks.text("searchText", searchTextRequired);
  } else if (type == u"verifySimple") {
    checks.text("expectedText", QStringLiteral("expectedText parameter is required for %1 action"));
  } else {
    checks.add(QStringLiteral("Unknown action type: %1"));
  }
  return checks.errors();
}

bool isValid(const SequenceAction& action) {
  return validationErrors(action).isEmpty();
}

}  // namespace tirva
