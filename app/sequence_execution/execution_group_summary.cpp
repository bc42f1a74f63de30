/*
 * Turns an action group into one short label for the execution screen, with the parameter lookup
 * and text cutting that the group configuration texts share.
 */
#include "app/sequence_execution/execution_group_summary.h"

#include <QRegularExpression>

namespace tirva {
namespace {

constexpr qsizetype kShownTextLength = 30;
// With the three dots a cut text is 30 characters again: 31 characters become 27 plus "...".
constexpr qsizetype kCutTextLength = 27;

bool isPasteType(const QString& type) {
  static const QStringList pasteTypes{
      QStringLiteral("pasteToTargetSimple"), QStringLiteral("pasteToTargetWithVerify"),
      QStringLiteral("pasteShiftInsert"),    QStringLiteral("pasteToTargetDirect"),
      QStringLiteral("pasteToFocused"),      QStringLiteral("pasteToFocusedShiftInsert")};
  return pasteTypes.contains(type);
}

}  // namespace

QString textParameter(const SequenceAction& action, const char* key) {
  const auto found = action.parameters.find(key);
  if (found == action.parameters.end() || !found->is_string()) return {};
  return QString::fromStdString(found->get<std::string>());
}

QString shortenedActionText(const QString& text) {
  if (text.size() <= kShownTextLength) return text;
  return text.left(kCutTextLength) + QStringLiteral("...");
}

QString executionGroupSummary(const ActionGroup& group) {
  static const QRegularExpression placeholder(QStringLiteral("\\{[^}]+\\}"));
  for (const SequenceAction& action : group) {
    const bool keys = action.type == QLatin1String("sendKeySequence");
    if (!keys && !isPasteType(action.type)) continue;
    const QString text = textParameter(action, keys ? "sequence" : "text");
    const QString prefix = keys ? QStringLiteral("Send: ") : QStringLiteral("Paste: ");
    // The pattern needs at least one character between the braces, so "{}" falls through to the
    // shortened text, while "{a} {b}" shows "{a}" alone.
    if (text.contains(u'{') && text.contains(u'}')) {
      const QRegularExpressionMatch match = placeholder.match(text);
      if (match.hasMatch()) return prefix + match.captured();
    }
    return prefix + shortenedActionText(text);
  }
  // Reached when no action pastes or sends a key sequence; an empty group has no first action to
  // name, so it gives an empty text.
  return group.isEmpty() ? QString() : group.first().type;
}

}  // namespace tirva
